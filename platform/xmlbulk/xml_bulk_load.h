#pragma once
// XmlBulkLoad: an export data file loaded into the staging table that its mapping schema names,
// on a connection of its own made with the connect string (the server checks the login). The
// table is created in the server's dialect with the schema's columns and key fields as its
// primary key (a staging folder opens only on a keyed table) and indexes on the columns the
// import selects staged rows by, and every row is inserted with bound values, all in one
// transaction. Any thread; nothing shared.

#include <functional>
#include <string>

namespace platform::xmlbulk {

// 0 loaded; 1 the table exists, nothing loaded; 2 a file cannot be read or is refused, nothing
// loaded; -2 the server refused the login, the table or a row: rolled back and the table dropped;
// -3 the database failed (it cannot be reached, read or written, or another program held a lock
// too long): rolled back and the table this load made dropped, so the same load can run again.
// Each failure, and each undeclared element name of the data, gives one line to log (naming the
// file, and the row and column where they apply).
inline constexpr int kBulkLoaded = 0;
inline constexpr int kBulkTableExists = 1;
inline constexpr int kBulkBadInput = 2;
inline constexpr int kBulkRefused = -2;
inline constexpr int kBulkFailed = -3;

int XmlBulkLoad(const std::string& connectString, const std::string& schemaFile,
                const std::string& dataFile, const std::function<void(const std::string&)>& log);

} // namespace platform::xmlbulk
