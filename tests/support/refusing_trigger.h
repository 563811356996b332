#pragma once
// A trigger made on a test database's file itself that refuses the writes its head names, with
// the text "refused by the test": it stands for a server that refuses a write (the personalities
// know no such trigger).

#include <string>

namespace testsupport {

// Makes the trigger "CREATE TRIGGER <name> <head> BEGIN SELECT RAISE(ABORT, ...); END", the head
// being e.g. "BEFORE INSERT ON VTL_LOG WHEN NEW.LOG_SOURCE <> 'VTL_LOGIN'"; SQLite's code,
// SQLITE_OK when it was made.
int MakeRefusingTrigger(const std::string& databaseFile, const std::string& name,
                        const std::string& head);
// Drops the trigger of that name again: SQLite's code, SQLITE_OK when it was dropped.
int DropRefusingTrigger(const std::string& databaseFile, const std::string& name);

} // namespace testsupport
