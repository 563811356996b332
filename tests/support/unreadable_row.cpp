#include "support/unreadable_row.h"

#include <sqlite3.h>

namespace testsupport {

int MakeUnreadableRow(const std::string& databaseFile, const std::string& table,
                      const std::string& key) {
    sqlite3* db = nullptr;
    int made = sqlite3_open(databaseFile.c_str(), &db);
    // The divisor function is the server's: the file itself only names it.
    if (made == SQLITE_OK)
        made =
            sqlite3_exec(db,
                         ("ALTER TABLE " + table +
                          " ADD COLUMN UNREADABLE INT GENERATED ALWAYS AS (vtl_divisor(QELKEY - " +
                          key + ")) VIRTUAL")
                             .c_str(),
                         nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return made;
}

} // namespace testsupport
