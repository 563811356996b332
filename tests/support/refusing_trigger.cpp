#include "support/refusing_trigger.h"

#include <sqlite3.h>

namespace testsupport {

int MakeRefusingTrigger(const std::string& databaseFile, const std::string& name,
                        const std::string& head) {
    sqlite3* db = nullptr;
    int made = sqlite3_open(databaseFile.c_str(), &db);
    if (made == SQLITE_OK)
        made = sqlite3_exec(db,
                            ("CREATE TRIGGER " + name + " " + head +
                             " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                                .c_str(),
                            nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return made;
}

int DropRefusingTrigger(const std::string& databaseFile, const std::string& name) {
    sqlite3* db = nullptr;
    int dropped = sqlite3_open(databaseFile.c_str(), &db);
    if (dropped == SQLITE_OK)
        dropped = sqlite3_exec(db, ("DROP TRIGGER " + name).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return dropped;
}

} // namespace testsupport
