#pragma once
// What a test database's file itself holds, read by the engine below the personalities (which
// serve only their servers' functions): a query's first value, for a look at how a value is
// stored.

#include <string>

namespace testsupport {

// The first column of the first row of the query, run on the database file opened read-only, as
// text: "(no row)" and "(null)" for none, "(error: <message>)" when the query fails.
std::string StoredValue(const std::string& databaseFile, const std::string& query);

} // namespace testsupport
