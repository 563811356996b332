#pragma once
// A row of a test database's table that the server cannot read whole: a column computed as a
// division by zero for that row alone (the server's own divisor check), standing for any value a
// read of the row fails on. A read of the table's keys still works; a read of the row's whole
// contents (a record) fails with the server's "divide by zero" reason on both personalities.

#include <string>

namespace testsupport {

// Adds the computed column UNREADABLE to the table of the database file, failing for the row
// whose QELKEY is the key; SQLite's code, SQLITE_OK when it was added.
int MakeUnreadableRow(const std::string& databaseFile, const std::string& table,
                      const std::string& key);

} // namespace testsupport
