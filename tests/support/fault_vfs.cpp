#include "support/fault_vfs.h"

#include <atomic>
#include <mutex>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>
#include <unordered_map>

namespace testsupport {

namespace {

// The counters and the armed failure; the file system's functions run on any thread.
std::atomic<int> g_counts[6];
std::atomic<int> g_armed{0}; // the operation whose nth one fails
std::atomic<int> g_nth{0};
std::atomic<bool> g_from{false}; // every operation from the nth on fails
std::atomic<bool> g_fired{false};
std::atomic<int> g_end_code{-1}; // when not -1, the nth operation ends the process with it
// The write count at each sync since the last Arm.
std::mutex g_syncs_mutex;
std::vector<int> g_writes_before_syncs;
// The read count at each statement's start since the last Arm, each count once.
std::vector<int> g_reads_before_statements;

// The wrapped file system; found once and never freed, like ours.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

// Our file, followed in the same allocation by the wrapped file system's own.
struct File {
    sqlite3_file base;
    bool counted; // a main database file or its write-ahead log
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* Of(sqlite3_file* file) {
    return reinterpret_cast<File*>(file);
}
sqlite3_file* Real(sqlite3_file* file) {
    return Of(file)->real();
}
const sqlite3_io_methods& RealMethods(sqlite3_file* file) {
    return *Real(file)->pMethods;
}

// Counts the operation; true when it is the one to fail.
bool Counted(FaultVfs::Operation operation) {
    const int kind = static_cast<int>(operation);
    const int n = ++g_counts[kind];
    if (operation == FaultVfs::Operation::Sync) {
        const std::lock_guard<std::mutex> lock(g_syncs_mutex);
        g_writes_before_syncs.push_back(g_counts[static_cast<int>(FaultVfs::Operation::Write)]);
    }
    if (g_armed == kind && g_nth != 0 && (g_nth == n || (g_from && n > g_nth))) {
        if (g_end_code != -1)
            _exit(g_end_code);
        g_fired = true;
        return true;
    }
    return false;
}

// Counts the operation on a counted file; true when it is the one to fail.
bool Fails(sqlite3_file* file, FaultVfs::Operation operation) {
    return Of(file)->counted && Counted(operation);
}

// The rows each running statement gave since it started.
std::mutex g_rows_mutex;
std::unordered_map<void*, long> g_rows;

// A statement that starts, or a row it gave. The step that follows its 2nd, 4th, 8th, ... row is
// a fetch, interrupted when it is the one to fail: the interruption ends the statement's
// next step with SQLITE_INTERRUPT. Depths that double reach past the first rows and past a
// reader's first block without failing each row of a long result in turn.
int OnTrace(unsigned event, void*, void* statement, void*) {
    long rows = 0;
    {
        const std::lock_guard<std::mutex> lock(g_rows_mutex);
        if (event == SQLITE_TRACE_STMT) {
            g_rows[statement] = 0;
            const int reads = g_counts[static_cast<int>(FaultVfs::Operation::Read)];
            if (g_reads_before_statements.empty() || g_reads_before_statements.back() != reads)
                g_reads_before_statements.push_back(reads);
            return 0;
        }
        if (event == SQLITE_TRACE_PROFILE) {
            g_rows.erase(statement);
            return 0;
        }
        rows = ++g_rows[statement];
    }
    if (rows > 1 && (rows & (rows - 1)) == 0 && Counted(FaultVfs::Operation::Fetch))
        sqlite3_interrupt(sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement)));
    return 0;
}

// Every connection opened while the file system is the default one has its rows counted.
int OnOpen(sqlite3* database, const char**, const void*) {
    sqlite3_trace_v2(database, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, OnTrace,
                     nullptr);
    return SQLITE_OK;
}

int Close(sqlite3_file* file) {
    return RealMethods(file).xClose(Real(file));
}
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (Fails(file, FaultVfs::Operation::Read))
        return SQLITE_IOERR_READ;
    return RealMethods(file).xRead(Real(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (Fails(file, FaultVfs::Operation::Write))
        return SQLITE_IOERR_WRITE;
    return RealMethods(file).xWrite(Real(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return RealMethods(file).xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
    if (Fails(file, FaultVfs::Operation::Sync))
        return SQLITE_IOERR_FSYNC;
    return RealMethods(file).xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return RealMethods(file).xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) {
    if (Fails(file, FaultVfs::Operation::Lock) ||
        (level >= SQLITE_LOCK_RESERVED && Fails(file, FaultVfs::Operation::WriteLock)))
        return SQLITE_BUSY;
    return RealMethods(file).xLock(Real(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return RealMethods(file).xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* reserved) {
    return RealMethods(file).xCheckReservedLock(Real(file), reserved);
}
int FileControl(sqlite3_file* file, int op, void* argument) {
    return RealMethods(file).xFileControl(Real(file), op, argument);
}
int SectorSize(sqlite3_file* file) {
    return RealMethods(file).xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return RealMethods(file).xDeviceCharacteristics(Real(file));
}
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    return RealMethods(file).xShmMap(Real(file), region, size, extend, memory);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    // A connection holds its lock of the file itself while it is open: the locks of the
    // write-ahead log's shared-memory index are those a transaction asks for.
    if ((flags & SQLITE_SHM_LOCK) != 0 && Fails(file, FaultVfs::Operation::Lock))
        return SQLITE_BUSY;
    // The write-ahead log's write lock is the index's first lock, taken exclusively.
    constexpr int kWriteLock = 0;
    if ((flags & SQLITE_SHM_LOCK) != 0 && (flags & SQLITE_SHM_EXCLUSIVE) != 0 &&
        offset == kWriteLock && Fails(file, FaultVfs::Operation::WriteLock))
        return SQLITE_BUSY;
    return RealMethods(file).xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    RealMethods(file).xShmBarrier(Real(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return RealMethods(file).xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
    return RealMethods(file).xFetch(Real(file), offset, amount, pointer);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
    return RealMethods(file).xUnfetch(Real(file), offset, pointer);
}

constexpr sqlite3_io_methods kMethods = {3,
                                         Close,
                                         Read,
                                         Write,
                                         Truncate,
                                         Sync,
                                         FileSize,
                                         Lock,
                                         Unlock,
                                         CheckReservedLock,
                                         FileControl,
                                         SectorSize,
                                         DeviceCharacteristics,
                                         ShmMap,
                                         ShmLock,
                                         ShmBarrier,
                                         ShmUnmap,
                                         Fetch,
                                         Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* base, int flags, int* outFlags) {
    File* file = Of(base);
    file->base.pMethods = nullptr;
    file->counted = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0;
    file->real()->pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    // SQLite closes a file whose methods are set, also after a failed open.
    if (file->real()->pMethods)
        file->base.pMethods = &kMethods;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDirectory) {
    return g_real->xDelete(g_real, name, syncDirectory);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
    return g_real->xAccess(g_real, name, flags, result);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void DlError(sqlite3_vfs*, int size, char* message) {
    g_real->xDlError(g_real, size, message);
}
void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
    return g_real->xDlSym(g_real, library, symbol);
}
void DlClose(sqlite3_vfs*, void* library) {
    g_real->xDlClose(g_real, library);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return g_real->xRandomness(g_real, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    // A lock that another program holds for good is waited for without the time passing: the
    // waits end as they would, at once.
    if (g_from && g_fired && g_armed == static_cast<int>(FaultVfs::Operation::WriteLock))
        return microseconds;
    return g_real->xSleep(g_real, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* now) {
    return g_real->xCurrentTime(g_real, now);
}
int GetLastError(sqlite3_vfs*, int size, char* message) {
    return g_real->xGetLastError(g_real, size, message);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return g_real->xCurrentTimeInt64(g_real, now);
}

} // namespace

FaultVfs::FaultVfs() {
    if (g_real == nullptr) {
        g_real = sqlite3_vfs_find(nullptr);
        if (g_real == nullptr || g_real->iVersion < 2)
            throw std::runtime_error("no default file system to wrap");
        g_vfs = sqlite3_vfs{2,
                            static_cast<int>(sizeof(File)) + g_real->szOsFile,
                            g_real->mxPathname,
                            nullptr,
                            "vantrel-test-faults",
                            nullptr,
                            Open,
                            Delete,
                            Access,
                            FullPathname,
                            DlOpen,
                            DlError,
                            DlSym,
                            DlClose,
                            Randomness,
                            Sleep,
                            CurrentTime,
                            GetLastError,
                            CurrentTimeInt64,
                            nullptr,
                            nullptr,
                            nullptr};
    }
    Arm(Operation::Write, 0);
    if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK ||
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(OnOpen)) != SQLITE_OK)
        throw std::runtime_error("the test file system cannot be registered");
}

FaultVfs::~FaultVfs() {
    Arm(Operation::Write, 0);
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(OnOpen));
    sqlite3_vfs_register(g_real, 1);
    sqlite3_vfs_unregister(&g_vfs);
}

void FaultVfs::Arm(Operation operation, int n) {
    g_nth = 0;
    g_from = false;
    g_end_code = -1;
    g_fired = false;
    for (std::atomic<int>& count : g_counts)
        count = 0;
    {
        const std::lock_guard<std::mutex> lock(g_syncs_mutex);
        g_writes_before_syncs.clear();
    }
    {
        const std::lock_guard<std::mutex> lock(g_rows_mutex);
        g_reads_before_statements.clear();
    }
    g_armed = static_cast<int>(operation);
    g_nth = n;
}

void FaultVfs::ArmFrom(Operation operation, int n) {
    Arm(operation, 0);
    g_from = true;
    g_armed = static_cast<int>(operation);
    g_nth = n;
}

void FaultVfs::EndProcessAt(Operation operation, int n, int exitCode) {
    Arm(operation, n);
    g_end_code = exitCode;
}

int FaultVfs::Count(Operation operation) const {
    return g_counts[static_cast<int>(operation)];
}

std::vector<int> FaultVfs::WritesBeforeSyncs() const {
    const std::lock_guard<std::mutex> lock(g_syncs_mutex);
    return g_writes_before_syncs;
}

std::vector<int> FaultVfs::ReadsBeforeStatements() const {
    const std::lock_guard<std::mutex> lock(g_rows_mutex);
    return g_reads_before_statements;
}

bool FaultVfs::Fired() const {
    return g_fired;
}

} // namespace testsupport
