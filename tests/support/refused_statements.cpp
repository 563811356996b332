// The refusing triggers and the counter they ask.
#include "support/refused_statements.h"

#include <sqlite3.h>

#include <atomic>
#include <vector>

namespace testsupport {

namespace {

std::atomic<int> g_nth{0};
std::atomic<int> g_seen{0};
std::atomic<bool> g_fired{false};

// refused_by_the_test(): 1 for the armed row, counting every call.
void Refused(sqlite3_context* context, int, sqlite3_value**) {
    const int seen = ++g_seen;
    const bool refuse = g_nth.load() != 0 && seen == g_nth.load();
    if (refuse)
        g_fired = true;
    sqlite3_result_int(context, refuse ? 1 : 0);
}

int AddFunction(sqlite3* db, const char**, const sqlite3_api_routines*) {
    return sqlite3_create_function(db, "refused_by_the_test", 0, SQLITE_UTF8, nullptr, Refused,
                                   nullptr, nullptr);
}

void RegisterOnce() {
    static const int registered =
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(reinterpret_cast<void*>(&AddFunction)));
    (void)registered;
}

} // namespace

int RefuseStatementsOf(const std::string& databaseFile) {
    RegisterOnce();
    sqlite3* db = nullptr;
    int made = sqlite3_open(databaseFile.c_str(), &db);
    std::vector<std::string> tables;
    sqlite3_stmt* stmt = nullptr;
    if (made == SQLITE_OK)
        made = sqlite3_prepare_v2(db,
                                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                  "NOT LIKE 'sqlite%' AND name NOT IN (SELECT tbl_name FROM "
                                  "sqlite_master WHERE name LIKE 'refuse\\_%' ESCAPE '\\')",
                                  -1, &stmt, nullptr);
    while (made == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const std::string& table : tables)
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            if (made == SQLITE_OK)
                made = sqlite3_exec(db,
                                    ("CREATE TRIGGER \"refuse_" + table + "_" + event +
                                     "\" BEFORE " + event + " ON \"" + table +
                                     "\" WHEN refused_by_the_test() BEGIN SELECT RAISE(ABORT, "
                                     "'refused by the test'); END")
                                        .c_str(),
                                    nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return made;
}

void RefusedStatements::Arm(int n) {
    g_seen = 0;
    g_fired = false;
    g_nth = n;
}

int RefusedStatements::Count() {
    return g_seen.load();
}

bool RefusedStatements::Fired() {
    return g_fired.load();
}

} // namespace testsupport
