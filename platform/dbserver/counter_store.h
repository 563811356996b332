#pragma once
// Numbers handed out outside any transaction, as the servers keep IDENTITY values and sequence
// numbers: the file "<database>-counters" beside the database file, a SQLite database of its own
// that a connection opens when it first needs a number and writes in transactions of their own,
// so that a number once handed out stays handed out when the statement's transaction rolls back.
// A counter holds the last number handed out under its name; each step is one atomic write of
// the file, so connections and processes at once never get the same number. The database keeps
// its own last number too (the floor a step starts from), so that a database without this file
// (copied without it, or the file lost) never hands out a number it holds. One connection's
// thread; throws ServerError.

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::dbserver {

class CounterStore {
public:
    explicit CounterStore(const std::string& database_file);
    ~CounterStore();
    CounterStore(const CounterStore&) = delete;
    CounterStore& operator=(const CounterStore&) = delete;

    // The counter's next number, now handed out: the further along (by increment's sign) of its
    // last number and floor (the database's last one; none when it holds none) plus increment;
    // start when neither holds a number.
    std::int64_t Next(const std::string& name, std::optional<std::int64_t> floor,
                      std::int64_t start, std::int64_t increment);
    // Moves the counter on to value when value is further along (by increment's sign).
    void Raise(const std::string& name, std::int64_t value, std::int64_t increment);
    // The counter's last number; none when it holds none.
    std::optional<std::int64_t> Last(const std::string& name);
    // Forgets the counter: an object made anew starts its numbers again.
    void Forget(const std::string& name);

private:
    sqlite3_stmt* Prepare(const char* sql);
    [[noreturn]] void Fail(const char* what) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_next = nullptr;
    sqlite3_stmt* m_raise = nullptr;
    sqlite3_stmt* m_last = nullptr;
    sqlite3_stmt* m_forget = nullptr;
};

} // namespace platform::dbserver
