#include "platform/dbserver/session_ids.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/process_id.h"
#include "platform/dbserver/server_error.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dbserver {

// Each id is a byte lock (an open-file-description lock, released when its descriptor closes,
// also by the end of the process) on the file "<database>-sessions" beside the database. The
// session records lie in the same file behind the lock bytes, one slot per id, and count only
// while their id is locked.

namespace {

constexpr int kFirstId = 51;
constexpr int kLastId = 32767;

constexpr std::uint32_t kMagic = 0x53544C56; // "VLTS"
constexpr size_t kTextBytes = 400;           // 128 characters of code page 1252 in UTF-8 fit
constexpr size_t kTextCharacters = 128;

// One session's slot; slots lie behind the lock bytes of every id.
struct Record {
    std::uint32_t magic;
    std::uint32_t checksum; // of the bytes behind it
    std::int32_t spid;
    std::int32_t pid;
    std::int64_t login_time;
    char host[kTextBytes];
    char program[kTextBytes];
    char login[kTextBytes];
};
constexpr off_t kRecordBase = 65536;

off_t SlotOffset(int id) {
    return kRecordBase + static_cast<off_t>(id) * static_cast<off_t>(sizeof(Record));
}

// The start of the page that holds the slot of the id.
off_t SlotPage(int id) {
    static const off_t page = sysconf(_SC_PAGESIZE);
    return SlotOffset(id) / page * page;
}

// The record of the id in a mapping of the pages of its slot.
Record* RecordInMap(void* map, int id) {
    return reinterpret_cast<Record*>(static_cast<char*>(map) + (SlotOffset(id) - SlotPage(id)));
}

// FNV-1a of the bytes behind the checksum. A zero byte only multiplies the hash by the prime, so
// a word of eight zero bytes (most of a record: the texts' unused room) is one multiplication by
// the prime's eighth power.
std::uint32_t Checksum(const Record& record) {
    constexpr std::uint32_t kPrime = 16777619u;
    constexpr std::uint32_t kPrimeToEight = [] {
        std::uint32_t power = 1;
        for (int i = 0; i < 8; ++i)
            power *= kPrime;
        return power;
    }();
    constexpr size_t kStart = 8;
    static_assert((sizeof(Record) - kStart) % sizeof(std::uint64_t) == 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record) + kStart;
    std::uint32_t hash = 2166136261u;
    for (size_t at = 0; at < sizeof(Record) - kStart; at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        if (word == 0) {
            hash *= kPrimeToEight;
            continue;
        }
        for (size_t i = at; i < at + sizeof word; ++i)
            hash = (hash ^ bytes[i]) * kPrime;
    }
    return hash;
}

// Up to 128 characters that fit the field with their terminating NUL, cut between characters.
void CopyText(char (&field)[kTextBytes], const std::string& text) {
    // A text of no more bytes than the characters allowed has no more characters either.
    size_t bytes =
        text.size() <= kTextCharacters ? text.size() : BytesOfCharacters(text, kTextCharacters);
    for (size_t n = kTextCharacters; bytes >= kTextBytes; --n)
        bytes = BytesOfCharacters(text, n - 1);
    std::memcpy(field, text.data(), bytes);
    field[bytes] = '\0';
}

// Sets (F_WRLCK) or releases (F_UNLCK) the lock byte of an id without waiting; fcntl's answer.
int LockId(int fd, int id, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = id;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock);
}

// The ids that sessions of this process hold, by session file. Another open of the file cannot
// lock them, so Begin passes over them without asking the system. A child made by fork starts
// without any: the locks it inherited are its parent's.
class HeldIds {
public:
    bool Holds(const std::string& file, int id) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = Current().find(file);
        return found != m_ids.end() && found->second.count(id) != 0;
    }
    void Add(const std::string& file, int id) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Current()[file].insert(id);
    }
    void Remove(const std::string& file, int id) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = Current().find(file);
        if (found == m_ids.end())
            return;
        found->second.erase(id);
        if (found->second.empty())
            m_ids.erase(found);
    }

private:
    std::map<std::string, std::set<int>>& Current() {
        if (m_process != CurrentProcessId()) {
            m_process = CurrentProcessId();
            m_ids.clear();
        }
        return m_ids;
    }

    std::mutex m_mutex;
    pid_t m_process = 0;
    std::map<std::string, std::set<int>> m_ids; // guarded by m_mutex
};

HeldIds& TheHeldIds() {
    static HeldIds* const held = new HeldIds; // left to the end of the process
    return *held;
}

std::string TextOf(const char (&field)[kTextBytes]) {
    return std::string(field, strnlen(field, kTextBytes));
}

} // namespace

SessionId::SessionId(const std::string& database_file, const SessionInfo& info) {
    // The session file gets the database file's permissions: whoever may write the one may
    // lock the other.
    struct stat status {};
    const mode_t mode = stat(database_file.c_str(), &status) == 0 ? (status.st_mode & 0666) : 0600;
    m_file = database_file + "-sessions";
    m_fd = open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (m_fd < 0)
        throw ServerError(ErrorKind::NoDatabase,
                          "The session lock file of the database cannot be opened.");
    try {
        Begin(info);
    } catch (...) {
        close(m_fd);
        throw;
    }
}

void SessionId::Begin(const SessionInfo& info) {
    int id = 0;
    HeldIds& own = TheHeldIds();
    for (int candidate = kFirstId; candidate <= kLastId && id == 0; ++candidate) {
        if (own.Holds(m_file, candidate))
            continue;
        if (LockId(m_fd, candidate, F_WRLCK) == 0)
            id = candidate;
        else if (errno != EAGAIN && errno != EACCES)
            break;
    }
    if (id == 0)
        throw ServerError(ErrorKind::Other, "No free server session id is left for the database.");
    try {
        WriteRecord(id, info);
    } catch (...) {
        LockId(m_fd, id, F_UNLCK);
        throw;
    }
    m_value = id;
    TheHeldIds().Add(m_file, id);
}

void SessionId::Pause() {
    if (m_value != 0)
        EmptySlot();
}

void SessionId::Resume(const SessionInfo& info) {
    if (m_value == 0)
        throw ServerError(ErrorKind::Other, "The session of the connection has ended.");
    WriteRecord(m_value, info);
}

void SessionId::WriteRecord(int id, const SessionInfo& info) {
    Record record{};
    record.magic = kMagic;
    record.spid = id;
    record.pid = static_cast<std::int32_t>(CurrentProcessId());
    record.login_time = LocalServerNow();
    CopyText(record.host, info.host_name);
    CopyText(record.program, info.program_name);
    CopyText(record.login, info.login);
    record.checksum = Checksum(record);
    if (m_map != nullptr && m_mapped_id == id) {
        // The record behind its header first, then the header: a reader that finds the magic
        // finds the whole record.
        Record* slot = RecordInMap(m_map, id);
        __atomic_store_n(&slot->magic, 0u, __ATOMIC_RELEASE);
        constexpr size_t kHeader = offsetof(Record, spid);
        std::memcpy(reinterpret_cast<char*>(slot) + kHeader,
                    reinterpret_cast<const char*>(&record) + kHeader, sizeof(Record) - kHeader);
        __atomic_store_n(&slot->checksum, record.checksum, __ATOMIC_RELEASE);
        __atomic_store_n(&slot->magic, record.magic, __ATOMIC_RELEASE);
    } else if (pwrite(m_fd, &record, sizeof record, SlotOffset(id)) ==
               static_cast<ssize_t>(sizeof record)) {
        MapSlot(id);
    } else {
        throw ServerError(ErrorKind::Other, "The session of the connection cannot be recorded.");
    }
}

void SessionId::MapSlot(int id) {
    Unmap();
    const size_t length = static_cast<size_t>(SlotOffset(id) + sizeof(Record) - SlotPage(id));
    void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, SlotPage(id));
    if (map == MAP_FAILED)
        return;
    m_map = map;
    m_map_length = length;
    m_mapped_id = id;
}

void SessionId::Unmap() {
    if (m_map != nullptr)
        munmap(m_map, m_map_length);
    m_map = nullptr;
    m_map_length = 0;
    m_mapped_id = 0;
}

void SessionId::End() {
    if (m_value == 0)
        return;
    // The slot is emptied first; releasing the lock then frees the id.
    EmptySlot();
    TheHeldIds().Remove(m_file, m_value);
    LockId(m_fd, m_value, F_UNLCK);
    m_value = 0;
}

void SessionId::EmptySlot() {
    if (m_map != nullptr && m_mapped_id == m_value) {
        __atomic_store_n(&RecordInMap(m_map, m_value)->magic, 0u, __ATOMIC_RELEASE);
        return;
    }
    const std::uint32_t empty = 0;
    [[maybe_unused]] const ssize_t written =
        pwrite(m_fd, &empty, sizeof empty, SlotOffset(m_value));
}

SessionId::~SessionId() {
    // Closing the descriptor releases the lock (once no copy of it made by fork is left open).
    if (m_value != 0) {
        EmptySlot();
        TheHeldIds().Remove(m_file, m_value);
    }
    Unmap();
    close(m_fd);
}

std::vector<LiveSession> LiveSessions(const std::string& database_file) {
    std::vector<LiveSession> sessions;
    const int fd = open((database_file + "-sessions").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return sessions;
    struct stat status {};
    std::vector<Record> records;
    if (fstat(fd, &status) == 0 && status.st_size > SlotOffset(kFirstId)) {
        const off_t end = std::min<off_t>(status.st_size, SlotOffset(kLastId + 1));
        records.resize(static_cast<size_t>(end - SlotOffset(kFirstId)) / sizeof(Record));
        const ssize_t read =
            pread(fd, records.data(), records.size() * sizeof(Record), SlotOffset(kFirstId));
        records.resize(read > 0 ? static_cast<size_t>(read) / sizeof(Record) : 0);
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        const int id = kFirstId + static_cast<int>(i);
        if (record.magic != kMagic || record.spid != id || record.checksum != Checksum(record))
            continue;
        // The id is live while a connection holds its lock (this descriptor holds none).
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = id;
        lock.l_len = 1;
        if (fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK)
            continue;
        LiveSession session;
        session.spid = id;
        session.host_process = record.pid;
        session.login_time = record.login_time;
        session.info.host_name = TextOf(record.host);
        session.info.program_name = TextOf(record.program);
        session.info.login = TextOf(record.login);
        sessions.push_back(std::move(session));
    }
    close(fd);
    return sessions;
}

} // namespace platform::dbserver
