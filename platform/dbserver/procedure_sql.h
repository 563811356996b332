#pragma once
// The SQL runs of the server-side procedures written in C++: SQLite's own text (the tables named
// "main.<table>"), not translated by the connection's personality. A procedure body runs on the
// thread of the connection that calls it; failures are thrown as ServerError.

#include "platform/dbserver/sql_value.h"

#include <string>
#include <vector>

namespace platform::dbserver {

class ServerConnection;

// Runs sql with the values bound to ?1, ?2, ...: the first column of its first row as text (empty
// without a row or for NULL).
std::string RunProcedureSql(ServerConnection& connection, const std::string& sql,
                            const std::vector<SqlValue>& values);

} // namespace platform::dbserver
