#include "support/stored_value.h"

#include <sqlite3.h>

namespace testsupport {

std::string StoredValue(const std::string& databaseFile, const std::string& query) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_open_v2(databaseFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        value = "(error: " + std::string(sqlite3_errmsg(db)) + ")";
    } else if (const int rc = sqlite3_step(statement); rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        value = text ? std::string(reinterpret_cast<const char*>(text),
                                   static_cast<size_t>(sqlite3_column_bytes(statement, 0)))
                     : "(null)";
    } else {
        value = rc == SQLITE_DONE ? "(no row)" : "(error: " + std::string(sqlite3_errmsg(db)) + ")";
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

} // namespace testsupport
