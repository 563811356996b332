#pragma once
// Which unique index a duplicate key failed on: SQLite names only the columns, while the servers
// tell an index made by CREATE UNIQUE INDEX from a UNIQUE constraint of the table. Uses the
// connection's database handle; the caller's thread.

#include <sqlite3.h>
#include <string>
#include <string_view>

namespace platform::dbserver {

// The name of the index made by CREATE UNIQUE INDEX whose columns are those of SQLite's message
// "UNIQUE constraint failed: T.A, T.B"; empty when they form a UNIQUE constraint instead.
std::string CreatedUniqueIndex(sqlite3* db, std::string_view message);

// The message with the index named, as the personalities read it: "...: T.A in index 'NAME'".
std::string WithUniqueIndex(std::string_view message, const std::string& index);

// The index named by WithUniqueIndex; empty when the message names none.
std::string UniqueIndexOf(std::string_view message);

} // namespace platform::dbserver
