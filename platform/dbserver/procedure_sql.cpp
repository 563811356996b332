/*
 * Compiles, binds and runs one statement to its end, keeping only the first value it yields.
 */
#include "platform/dbserver/procedure_sql.h"

#include "platform/dbserver/bind_value.h"
#include "platform/dbserver/server_connection.h"

#include <sqlite3.h>

namespace platform::dbserver {

std::string RunProcedureSql(ServerConnection& connection, const std::string& sql,
                            const std::vector<SqlValue>& values) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        connection.ThrowSqliteError();
    for (size_t i = 0; i < values.size(); ++i)
        BindValue(stmt, static_cast<int>(i + 1), values[i], true);
    std::string first;
    int rc = sqlite3_step(stmt);
    // The NULL test matters because a std::string cannot be built from a null pointer. The text is
    // copied here, since the next step invalidates SQLite's buffer.
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        first = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    // Finalized before the check, so a throw leaves no statement behind.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        connection.ThrowSqliteError();
    return first;
}

} // namespace platform::dbserver
