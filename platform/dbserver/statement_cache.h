#pragma once
// The prepared statements of the server's own fixed texts on one SQLite connection: each text is
// prepared once and kept until the cache ends, which must be before its connection closes. A
// lease lends the statement of a one-statement text and resets it (bindings cleared) when it ends;
// a text already lent, one of several statements or one past the cache's size gets a statement of
// its own for that lease (of its first statement). Belongs to the
// connection's thread; takes no lock.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::dbserver {

class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : m_db(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    sqlite3* db() const { return m_db; }

    class Lease {
    public:
        // On failure stmt() is null and rc() holds the SQLite code (sqlite3_errmsg has the text).
        Lease(StatementCache& cache, const char* sql);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        sqlite3_stmt* stmt() const { return m_stmt; }
        int rc() const { return m_rc; }
        // True when the statement is the cache's (kept for the next lease of the text).
        bool kept() const { return m_in_use != nullptr; }

    private:
        sqlite3_stmt* m_stmt = nullptr;
        bool* m_in_use = nullptr; // null: the statement is this lease's own
        int m_rc = 0;
    };

    // Runs a text to its end and answers the SQLite code; a text of several statements runs
    // uncached.
    int Run(const char* sql);

private:
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool in_use = false;
    };

    // Looks texts up without copying them.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };

    sqlite3* m_db;
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> m_entries;
};

} // namespace platform::dbserver
