#include "platform/os/named_rw_lock.h"

#include "platform/os/thread.h"
#include "platform/os/wait_result.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform::os {

namespace {

constexpr std::uint32_t kMagic = 0x324B4C52; // layout and protocol version of the shared state
constexpr int kProcessSlots = 128;
// Longest single sleep of a waiter: a holder that dies wakes nobody, so waiters look again at
// least this often.
constexpr long kPollMs = 50;

// What one process holds of a lock.
struct ProcessSlot {
    std::int32_t pid;        // 0: free slot
    std::uint64_t startTime; // the process's start time, which tells a reused pid apart
    std::uint32_t attached;  // open mappings of the shared object in that process
    std::uint32_t readers; // read accesses that process holds (atomic: see NamedRwLock::EnterRead)
};

// The lock itself, in shared memory (or private memory for an unnamed lock).
struct SharedState {
    std::uint32_t magic;
    std::uint32_t dead;     // set before the name is removed: an opener that finds it retries
    std::uint32_t sequence; // futex word; changes whenever access is given back
    // Threads in Acquire, counted before they look at the holders (a dead one only costs a
    // wake-up).
    std::uint32_t waiters;
    // Robust; guards every field below. Held only for short steps, never while waiting.
    pthread_mutex_t state;
    // Robust; held by the writer thread for its whole write access, so that its death is seen.
    pthread_mutex_t writerAlive;
    std::int32_t writerPid;
    std::int32_t writerTid; // 0: no writer; atomic: see NamedRwLock::EnterRead
    std::uint32_t writerDepth;
    ProcessSlot slots[kProcessSlots];
};

struct ProcessId {
    pid_t pid;
    std::uint64_t startTime;
};

// Reads the state letter and start time of a process; false when it does not exist.
bool ReadProcessStat(pid_t pid, char& state, std::uint64_t& startTime) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[1024];
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0)
        return false;
    text[length] = '\0';
    // The command name in parentheses may hold blanks: the fields follow its last ')'. The state
    // is the first of them, the start time the twentieth.
    const char* field = std::strrchr(text, ')');
    if (!field || field[1] != ' ' || !field[2])
        return false;
    field += 2;
    state = *field;
    for (int i = 0; i < 19; ++i) {
        field = std::strchr(field, ' ');
        if (!field)
            return false;
        ++field;
    }
    startTime = std::strtoull(field, nullptr, 10);
    return true;
}

// This process; read once per thread and process (a forked child reads its own).
const ProcessId& Self() {
    thread_local ProcessId self{0, 0};
    const pid_t pid = static_cast<pid_t>(GetCurrentProcessId());
    if (self.pid != pid) {
        char state = 0;
        std::uint64_t startTime = 0;
        ReadProcessStat(pid, state, startTime);
        self = {pid, startTime};
    }
    return self;
}

bool ProcessAlive(const ProcessSlot& slot) {
    char state = 0;
    std::uint64_t startTime = 0;
    if (ReadProcessStat(slot.pid, state, startTime))
        return state != 'Z' && state != 'X' && startTime == slot.startTime;
    // Without /proc only the pid can be checked.
    return kill(slot.pid, 0) == 0 || errno == EPERM;
}

bool IsSelf(const ProcessSlot& slot) {
    const ProcessId& self = Self();
    return slot.pid == self.pid && slot.startTime == self.startTime;
}

pid_t ThreadId() {
    return static_cast<pid_t>(GetCurrentThreadId());
}

// The fields that NamedRwLock::EnterRead and LeaveRead use without the state mutex; they are read
// and written atomically everywhere, with the default sequentially consistent order.
std::atomic_ref<std::uint32_t> Readers(ProcessSlot& slot) {
    return std::atomic_ref<std::uint32_t>(slot.readers);
}

std::atomic_ref<std::int32_t> WriterTid(SharedState* s) {
    return std::atomic_ref<std::int32_t>(s->writerTid);
}

std::atomic_ref<std::uint32_t> Waiters(SharedState* s) {
    return std::atomic_ref<std::uint32_t>(s->waiters);
}

std::atomic_ref<std::uint32_t> Sequence(SharedState* s) {
    return std::atomic_ref<std::uint32_t>(s->sequence);
}

void FutexWait(std::uint32_t* word, std::uint32_t expected, long ms) {
    timespec relative{ms / 1000, (ms % 1000) * 1000000L};
    syscall(SYS_futex, word, FUTEX_WAIT, expected, &relative, nullptr, 0);
}

// Tells the waiters that access was given back. A waiter counts itself and reads the sequence
// before it looks at the holders, so without waiters there is nobody to tell.
void Wake(SharedState* s) {
    if (!Waiters(s).load())
        return;
    Sequence(s).fetch_add(1);
    syscall(SYS_futex, &s->sequence, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

bool LockState(SharedState* s) {
    const int rc = pthread_mutex_lock(&s->state);
    if (rc == EOWNERDEAD)
        return pthread_mutex_consistent(&s->state) == 0;
    return rc == 0;
}

void UnlockState(SharedState* s) {
    pthread_mutex_unlock(&s->state);
}

void InitMutex(pthread_mutex_t* mutex, bool processShared) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_setpshared(&attributes,
                                 processShared ? PTHREAD_PROCESS_SHARED : PTHREAD_PROCESS_PRIVATE);
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

void InitState(SharedState* s, bool processShared) {
    InitMutex(&s->state, processShared);
    InitMutex(&s->writerAlive, processShared);
    std::atomic_ref<std::uint32_t>(s->magic).store(kMagic);
}

// The slot of this process, made when create is set and one is free; null otherwise.
ProcessSlot* OwnSlot(SharedState* s, bool create) {
    ProcessSlot* free = nullptr;
    for (ProcessSlot& slot : s->slots) {
        if (slot.pid && IsSelf(slot))
            return &slot;
        if (!slot.pid && !free)
            free = &slot;
    }
    if (!create || !free)
        return nullptr;
    *free = {Self().pid, Self().startTime, 0, 0};
    return free;
}

void FreeSlotIfUnused(ProcessSlot* slot) {
    if (!slot->attached && !Readers(*slot).load())
        *slot = {};
}

std::uint32_t TotalReaders(SharedState* s) {
    std::uint32_t total = 0;
    for (ProcessSlot& slot : s->slots)
        total += Readers(slot).load();
    return total;
}

bool AnyAttached(const SharedState* s) {
    for (const ProcessSlot& slot : s->slots)
        if (slot.attached)
            return true;
    return false;
}

// Forgets the processes that died with the lock open or read; true when read access was freed.
bool PurgeDeadProcesses(SharedState* s) {
    bool freedReaders = false;
    for (ProcessSlot& slot : s->slots) {
        if (!slot.pid || IsSelf(slot) || ProcessAlive(slot))
            continue;
        freedReaders = freedReaders || Readers(slot).load();
        slot = {};
    }
    if (freedReaders)
        Wake(s);
    return freedReaders;
}

// Clears the writer when its thread died while holding write access; true when it did.
bool ClearDeadWriter(SharedState* s) {
    const int rc = pthread_mutex_trylock(&s->writerAlive);
    if (rc == EOWNERDEAD)
        pthread_mutex_consistent(&s->writerAlive);
    else if (rc != 0)
        return false;
    pthread_mutex_unlock(&s->writerAlive);
    s->writerPid = 0;
    WriterTid(s).store(0);
    s->writerDepth = 0;
    Wake(s);
    return true;
}

// Gives back what this process still holds when its last mapping goes away (the read access
// only when slot is given). False when another of its threads is the writer: the mapping must
// then stay, since that thread's robust mutex list points into it.
bool ReleaseOnLastClose(SharedState* s, ProcessSlot* slot) {
    bool unmappable = true;
    const std::int32_t writer = WriterTid(s).load();
    if (writer && s->writerPid == Self().pid) {
        if (writer == ThreadId()) {
            s->writerPid = 0;
            WriterTid(s).store(0);
            s->writerDepth = 0;
            pthread_mutex_unlock(&s->writerAlive);
        } else {
            unmappable = false;
        }
    }
    if (slot)
        Readers(*slot).store(0);
    Wake(s);
    return unmappable;
}

// Write access for the calling thread when no thread writes. The claim is made before the
// readers are counted, and a reader on the fast path counts itself before it looks for a writer,
// so one of the two always sees the other.
bool ClaimWrite(SharedState* s, pid_t tid, pid_t pid) {
    WriterTid(s).store(tid);
    if (!TotalReaders(s)) {
        // Normally free at once; busy only when a thread of a closed mapping still writes.
        int rc = pthread_mutex_trylock(&s->writerAlive);
        if (rc == EOWNERDEAD)
            rc = pthread_mutex_consistent(&s->writerAlive);
        if (rc == 0) {
            s->writerPid = pid;
            s->writerDepth = 1;
            return true;
        }
    }
    WriterTid(s).store(0);
    return false;
}

// Gives back one read access of the slot (false when it holds none) and wakes the waiters, also
// without the state mutex: a waiter counted itself before it looked at the readers, so either it
// saw this access gone or Wake sees it.
bool TakeBackRead(SharedState* s, ProcessSlot& slot) {
    std::atomic_ref<std::uint32_t> readers = Readers(slot);
    std::uint32_t held = readers.load();
    while (held > 0 && !readers.compare_exchange_weak(held, held - 1)) {
    }
    if (held == 0)
        return false;
    Wake(s);
    return true;
}

DWORD Acquire(SharedState* s, bool write, DWORD timeout) {
    using Clock = std::chrono::steady_clock;
    // Read when access is first refused: a grant at once needs no clock.
    std::optional<Clock::time_point> started;
    if (!LockState(s))
        return WAIT_FAILED;
    const pid_t tid = ThreadId();
    const pid_t pid = Self().pid;
    const auto finish = [s](DWORD result) {
        Waiters(s).fetch_sub(1);
        UnlockState(s);
        return result;
    };
    for (;;) {
        // Counted as a waiter and the sequence read before the holders are looked at: a reader
        // that gives its access back without the state mutex then either is seen below or sees
        // this waiter and wakes it.
        Waiters(s).fetch_add(1);
        const std::uint32_t seen = Sequence(s).load();
        const std::int32_t writer = WriterTid(s).load();
        const bool ownWriter = writer == tid && s->writerPid == pid;
        if (write && ownWriter) {
            ++s->writerDepth;
            return finish(WAIT_OBJECT_0);
        }
        if (write && !writer && ClaimWrite(s, tid, pid))
            return finish(WAIT_OBJECT_0);
        if (!write && (!writer || ownWriter)) {
            ProcessSlot* slot = OwnSlot(s, true);
            if (!slot) {
                PurgeDeadProcesses(s);
                slot = OwnSlot(s, true);
            }
            if (slot)
                Readers(*slot).fetch_add(1);
            return finish(slot ? WAIT_OBJECT_0 : WAIT_FAILED);
        }
        // Held by someone else: forget holders that died, else wait.
        if ((writer && !ownWriter && ClearDeadWriter(s)) ||
            (write && !writer && PurgeDeadProcesses(s))) {
            Waiters(s).fetch_sub(1);
            continue;
        }
        const auto now = Clock::now();
        if (!started)
            started = now;
        const long elapsed = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *started).count());
        if (timeout != INFINITE && elapsed >= static_cast<long>(timeout))
            return finish(WAIT_TIMEOUT);
        const long slice =
            timeout == INFINITE ? kPollMs : std::min(kPollMs, static_cast<long>(timeout) - elapsed);
        UnlockState(s);
        FutexWait(&s->sequence, seen, slice);
        if (!LockState(s))
            return WAIT_FAILED;
        Waiters(s).fetch_sub(1);
    }
}

std::recursive_mutex& RegistryMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

// One process's mapping of a lock's state. Named locks share one mapping per process and name
// (registry below); the process that opened a mapping closes it, while a forked child that
// inherited it only unmaps its copy.
struct RwLockMapping {
    SharedState* shared = nullptr;
    int fd = -1;            // the shared object, locked with flock while opening and closing
    std::string objectName; // empty for a private lock
    pid_t opener = 0;
    // The opener's slot in a named lock, set when it attached: it stays the opener's while the
    // opener lives (see Detach), so read access may be counted there without the state mutex.
    ProcessSlot* ownSlot = nullptr;
    bool detached = false;   // this process no longer counts as a user (closed, or at exit)
    bool keepMapped = false; // another thread of this process was still writing when detached
    ~RwLockMapping();
};

namespace {

// Open named mappings of this process by object name; guarded by RegistryMutex.
std::map<std::string, std::weak_ptr<RwLockMapping>>& Registry() {
    static std::map<std::string, std::weak_ptr<RwLockMapping>> registry;
    return registry;
}

// Every object name of this user starts so; names are per user, as kernel-object names are per
// session.
std::string ObjectPrefix() {
    return "/vantrel-rwlock-" + std::to_string(getuid()) + "-";
}

int Flock(int fd, int operation) {
    int rc;
    do
        rc = flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// Maps the shared object behind fd, initialising it when this caller made it. Under flock.
SharedState* MapObject(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return nullptr;
    if (info.st_size == 0) {
        if (ftruncate(fd, sizeof(SharedState)) != 0)
            return nullptr;
    } else if (info.st_size != static_cast<off_t>(sizeof(SharedState))) {
        errno = EINVAL; // another layout under the same name
        return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    auto* s = static_cast<SharedState*>(memory);
    const std::uint32_t magic = std::atomic_ref<std::uint32_t>(s->magic).load();
    if (magic == 0) {
        InitState(s, true);
    } else if (magic != kMagic) {
        munmap(memory, sizeof(SharedState));
        errno = EINVAL;
        return nullptr;
    }
    return s;
}

// Marks the object dead and removes its name when no live process has it open. Under flock.
void RemoveIfUnused(SharedState* s, const std::string& objectName) {
    if (!LockState(s))
        return;
    PurgeDeadProcesses(s);
    const bool unused = !AnyAttached(s);
    if (unused)
        s->dead = 1;
    UnlockState(s);
    if (unused)
        shm_unlink(objectName.c_str());
}

// Adds this process to the users of the state; its slot, null when no process slot is free.
ProcessSlot* AttachProcess(SharedState* s) {
    if (!LockState(s))
        return nullptr;
    PurgeDeadProcesses(s);
    ProcessSlot* slot = OwnSlot(s, true);
    if (slot)
        ++slot->attached;
    UnlockState(s);
    return slot;
}

std::shared_ptr<RwLockMapping> AttachNamed(const std::string& objectName) {
    // A late opener may find an object whose last user is removing it: it then opens anew.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return nullptr;
        if (Flock(fd, LOCK_EX) != 0) {
            close(fd);
            return nullptr;
        }
        SharedState* s = MapObject(fd);
        if (!s) {
            const int error = errno;
            close(fd); // also ends the flock
            errno = error;
            return nullptr;
        }
        if (!s->dead) {
            ProcessSlot* slot = AttachProcess(s);
            if (!slot)
                RemoveIfUnused(s, objectName);
            Flock(fd, LOCK_UN);
            if (slot) {
                auto mapping = std::make_shared<RwLockMapping>();
                mapping->shared = s;
                mapping->fd = fd;
                mapping->objectName = objectName;
                mapping->opener = static_cast<pid_t>(GetCurrentProcessId());
                mapping->ownSlot = slot;
                return mapping;
            }
            munmap(s, sizeof(SharedState));
            close(fd);
            errno = ENOSPC; // every process slot is taken
            return nullptr;
        }
        munmap(s, sizeof(SharedState));
        close(fd);
    }
    errno = EAGAIN;
    return nullptr;
}

std::shared_ptr<RwLockMapping> MapPrivate() {
    void* memory = mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    auto* s = static_cast<SharedState*>(memory);
    InitState(s, false);
    auto mapping = std::make_shared<RwLockMapping>();
    mapping->shared = s;
    mapping->opener = static_cast<pid_t>(GetCurrentProcessId());
    return mapping;
}

// Takes this process off the users of the lock: when this was its last mapping, gives back what
// it still holds; a named object nobody else uses is removed. At exit, other threads may still
// read through the fast path: their read access then stays counted in the process's slot, and
// the slot stays the process's until it is gone (the next user purges it). Only the opening
// process does this (a forked child just unmaps its inherited copy), and only once.
void Detach(RwLockMapping& mapping, bool atExit) {
    if (mapping.detached || mapping.opener != static_cast<pid_t>(GetCurrentProcessId()))
        return;
    mapping.detached = true;
    SharedState* s = mapping.shared;
    if (mapping.fd >= 0)
        Flock(mapping.fd, LOCK_EX);
    if (LockState(s)) {
        ProcessSlot* slot = OwnSlot(s, false);
        if (slot && slot->attached)
            --slot->attached;
        if (!slot || !slot->attached)
            mapping.keepMapped = !ReleaseOnLastClose(s, atExit ? nullptr : slot);
        if (slot && !atExit)
            FreeSlotIfUnused(slot);
        UnlockState(s);
    }
    if (mapping.fd >= 0) {
        RemoveIfUnused(s, mapping.objectName);
        Flock(mapping.fd, LOCK_UN);
    }
}

// At exit, locks the process never closed stop counting it as a user, so that their objects go
// when their other users close them. The memory stays mapped for any later use during exit.
void DetachAllAtExit() {
    std::vector<std::shared_ptr<RwLockMapping>> open;
    {
        std::lock_guard guard(RegistryMutex());
        for (auto& [name, mapping] : Registry()) {
            if (auto alive = mapping.lock())
                open.push_back(std::move(alive));
        }
    }
    for (auto& mapping : open)
        Detach(*mapping, true);
}

// Removes the objects of this user whose every user died without closing (killed, or ended
// with _exit), since their names, holding addresses, are never formed again.
void SweepStaleObjects() {
    const std::string prefix = ObjectPrefix();
    DIR* dir = opendir("/dev/shm");
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str() + 1, prefix.size() - 1) != 0)
            continue;
        const std::string objectName = std::string("/") + entry->d_name;
        const int fd = shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0)
            continue;
        struct stat info {};
        // An object still being made (size 0) is left to its maker.
        if (Flock(fd, LOCK_EX) == 0 && fstat(fd, &info) == 0 &&
            info.st_size == static_cast<off_t>(sizeof(SharedState))) {
            void* memory =
                mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (memory != MAP_FAILED) {
                auto* s = static_cast<SharedState*>(memory);
                if (std::atomic_ref<std::uint32_t>(s->magic).load() == kMagic && !s->dead)
                    RemoveIfUnused(s, objectName);
                munmap(memory, sizeof(SharedState));
            }
        }
        close(fd);
    }
    closedir(dir);
}

std::shared_ptr<RwLockMapping> MapNamed(const std::string& name) {
    const std::string objectName = NamedRwLock::SharedObjectName(name);
    if (objectName.empty()) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::shared_ptr<RwLockMapping> inherited; // a forked parent's mapping, dropped unlocked
    std::lock_guard guard(RegistryMutex());
    auto& registry = Registry();
    if (auto found = registry.find(objectName); found != registry.end()) {
        auto existing = found->second.lock();
        if (existing && existing->opener == static_cast<pid_t>(GetCurrentProcessId()))
            return existing;
        inherited = std::move(existing);
    }
    static const bool prepared = [] {
        SweepStaleObjects();
        std::atexit(DetachAllAtExit);
        return true;
    }();
    (void)prepared;
    auto mapping = AttachNamed(objectName);
    if (mapping)
        registry[objectName] = mapping;
    return mapping;
}

} // namespace

RwLockMapping::~RwLockMapping() {
    if (!objectName.empty()) {
        std::lock_guard guard(RegistryMutex());
        auto& registry = Registry();
        if (auto found = registry.find(objectName);
            found != registry.end() && found->second.expired())
            registry.erase(found);
    }
    Detach(*this, false);
    if (!keepMapped)
        munmap(shared, sizeof(SharedState));
    if (fd >= 0)
        close(fd);
}

NamedRwLock::NamedRwLock(std::shared_ptr<RwLockMapping> mapping) : m_mapping(std::move(mapping)) {}

NamedRwLock::~NamedRwLock() = default;

std::unique_ptr<NamedRwLock> NamedRwLock::Open(const std::string& name) {
    auto mapping = name.empty() ? MapPrivate() : MapNamed(name);
    if (!mapping)
        return nullptr;
    return std::unique_ptr<NamedRwLock>(new NamedRwLock(std::move(mapping)));
}

std::string NamedRwLock::SharedObjectName(const std::string& name) {
    // "/" and "%" are escaped.
    std::string object = ObjectPrefix();
    for (const char c : name) {
        if (c == '/' || c == '%') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            object += escaped;
        } else {
            object += c;
        }
    }
    return object.size() - 1 > NAME_MAX ? std::string() : object;
}

namespace {

// The slot in which the calling process counts its read access without the state mutex: the
// opener's slot of a named lock, while the mapping is its own (not inherited by a forked child).
ProcessSlot* FastSlot(const RwLockMapping& mapping) {
    return mapping.opener == static_cast<pid_t>(GetCurrentProcessId()) ? mapping.ownSlot : nullptr;
}

} // namespace

DWORD NamedRwLock::EnterWrite(DWORD timeout) {
    return Acquire(m_mapping->shared, true, timeout);
}

DWORD NamedRwLock::EnterRead(DWORD timeout) {
    SharedState* s = m_mapping->shared;
    // The read is counted first and the writer looked for after, while a writer announces itself
    // before it counts the readers (ClaimWrite): one of the two always sees the other. A reader
    // that sees a writer (its own thread's too) takes its count back and goes through Acquire.
    if (ProcessSlot* slot = FastSlot(*m_mapping)) {
        Readers(*slot).fetch_add(1);
        if (!WriterTid(s).load())
            return WAIT_OBJECT_0;
        TakeBackRead(s, *slot);
    }
    return Acquire(s, false, timeout);
}

bool NamedRwLock::LeaveWrite() {
    SharedState* s = m_mapping->shared;
    if (!LockState(s))
        return false;
    const bool owner = WriterTid(s).load() == ThreadId() && s->writerPid == Self().pid;
    if (owner && --s->writerDepth == 0) {
        s->writerPid = 0;
        WriterTid(s).store(0);
        pthread_mutex_unlock(&s->writerAlive);
        Wake(s);
    }
    UnlockState(s);
    return owner;
}

bool NamedRwLock::LeaveRead() {
    SharedState* s = m_mapping->shared;
    if (ProcessSlot* slot = FastSlot(*m_mapping))
        return TakeBackRead(s, *slot);
    if (!LockState(s))
        return false;
    ProcessSlot* slot = OwnSlot(s, false);
    const bool held = slot && TakeBackRead(s, *slot);
    if (held)
        FreeSlotIfUnused(slot);
    UnlockState(s);
    return held;
}

} // namespace platform::os
