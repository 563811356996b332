#include "platform/dbserver/counter_store.h"

#include "platform/dbserver/server_error.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dbserver {

namespace {

// Resets a statement of the store when a step ends, however it ends.
class Step {
public:
    explicit Step(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~Step() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    sqlite3_stmt* stmt() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt;
};

void BindName(sqlite3_stmt* stmt, const std::string& name) {
    sqlite3_bind_text(stmt, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
}

// How long a step waits for another connection's step: a step writes one row.
constexpr int kBusyTimeoutMs = 60000;

} // namespace

CounterStore::CounterStore(const std::string& database_file) {
    // The counters file gets the database file's permissions: whoever may write the one may
    // hand out numbers in the other.
    const std::string file = database_file + "-counters";
    struct stat status {};
    const mode_t mode = stat(database_file.c_str(), &status) == 0 ? (status.st_mode & 0666) : 0600;
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        Fail("cannot be opened");
    close(fd);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // The reason is SQLite's (a read of the file's header that failed, say).
        const std::string reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw ServerError(ErrorKind::Other,
                          "The counters file of the database cannot be opened: " + reason + ".");
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // A write without a wait for the disk: the database's own last numbers are the floor of
    // whatever a crash loses here.
    if (sqlite3_exec(m_db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                     "CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER "
                     "NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(m_db);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw ServerError(ErrorKind::Other,
                          "The counters file of the database cannot be made: " + message);
    }
    try {
        // ?2 the floor, ?3 the start, ?4 the increment.
        m_next = Prepare("INSERT INTO counters (name, value) VALUES (?1, CASE WHEN ?2 IS NULL "
                         "THEN ?3 ELSE ?2 + ?4 END) ON CONFLICT (name) DO UPDATE SET value = "
                         "CASE WHEN ?2 IS NULL THEN value WHEN ?4 < 0 THEN min(value, ?2) ELSE "
                         "max(value, ?2) END + ?4 RETURNING value");
        m_raise = Prepare("INSERT INTO counters (name, value) VALUES (?1, ?2) ON CONFLICT (name) "
                          "DO UPDATE SET value = CASE WHEN ?3 < 0 THEN min(value, ?2) ELSE "
                          "max(value, ?2) END");
        m_last = Prepare("SELECT value FROM counters WHERE name = ?1");
        m_forget = Prepare("DELETE FROM counters WHERE name = ?1");
    } catch (...) {
        for (sqlite3_stmt* stmt : {m_next, m_raise, m_last, m_forget})
            sqlite3_finalize(stmt);
        sqlite3_close_v2(m_db);
        throw;
    }
}

CounterStore::~CounterStore() {
    for (sqlite3_stmt* stmt : {m_next, m_raise, m_last, m_forget})
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt* CounterStore::Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        Fail("cannot be read");
    return stmt;
}

void CounterStore::Fail(const char* what) const {
    throw ServerError(ErrorKind::Other,
                      std::string("The counters file of the database ") + what +
                          (m_db ? std::string(": ") + sqlite3_errmsg(m_db) : std::string()) + ".");
}

std::int64_t CounterStore::Next(const std::string& name, std::optional<std::int64_t> floor,
                                std::int64_t start, std::int64_t increment) {
    const Step step(m_next);
    BindName(m_next, name);
    if (floor)
        sqlite3_bind_int64(m_next, 2, *floor);
    sqlite3_bind_int64(m_next, 3, start);
    sqlite3_bind_int64(m_next, 4, increment);
    if (sqlite3_step(m_next) != SQLITE_ROW)
        Fail("cannot be written");
    const std::int64_t value = sqlite3_column_int64(m_next, 0);
    // The number is handed out once the write is committed, at the statement's end.
    if (sqlite3_step(m_next) != SQLITE_DONE)
        Fail("cannot be written");
    return value;
}

void CounterStore::Raise(const std::string& name, std::int64_t value, std::int64_t increment) {
    const Step step(m_raise);
    BindName(m_raise, name);
    sqlite3_bind_int64(m_raise, 2, value);
    sqlite3_bind_int64(m_raise, 3, increment);
    if (sqlite3_step(m_raise) != SQLITE_DONE)
        Fail("cannot be written");
}

std::optional<std::int64_t> CounterStore::Last(const std::string& name) {
    const Step step(m_last);
    BindName(m_last, name);
    const int rc = sqlite3_step(m_last);
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(m_last, 0);
    if (rc != SQLITE_DONE)
        Fail("cannot be read");
    return std::nullopt;
}

void CounterStore::Forget(const std::string& name) {
    const Step step(m_forget);
    BindName(m_forget, name);
    if (sqlite3_step(m_forget) != SQLITE_DONE)
        Fail("cannot be written");
}

} // namespace platform::dbserver
