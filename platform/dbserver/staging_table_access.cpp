// The import procedures' shared access to the staging tables.
#include "platform/dbserver/staging_table_access.h"

#include "platform/dbserver/personality.h"
#include "platform/dbserver/schema_names.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/staging_table_name.h"
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver::staging {

namespace {

constexpr const char* kStagingColumns[] = {
    "QEL_ORIG_FILE_TYPE", "QEL_ORIG_FILE_NAME", "QEL_EXP_TABLES",     "QEL_IMP_STATUS",
    "QEL_IMP_CHANGED",    "QEL_MARK_FLAG",      "QEL_MASTER_ELEMENT", "QEL_CONFLICT_DESC",
    "FILE_ORIG_AT",       "QEL_IMP_DONE"};

} // namespace

// The columns of the table as the catalogue gives them.
std::vector<Column> ColumnsOf(ServerConnection& connection, const std::string& table) {
    const StatementCache::Lease lease(connection.statements(),
                                      "SELECT name, type FROM pragma_table_info(?1)");
    sqlite3_stmt* stmt = lease.stmt();
    if (stmt == nullptr)
        connection.ThrowSqliteError();
    sqlite3_bind_text(stmt, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    std::vector<Column> columns;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        columns.push_back({name != nullptr ? name : "", type != nullptr ? type : ""});
    }
    if (rc != SQLITE_DONE)
        connection.ThrowSqliteError();
    return columns;
}

bool IsStagingColumn(const std::string& name) {
    for (const char* column : kStagingColumns)
        if (strcasecmp(column, name.c_str()) == 0)
            return true;
    return false;
}

const Column* FindColumn(const std::vector<Column>& columns, const char* name) {
    for (const Column& column : columns)
        if (strcasecmp(column.name.c_str(), name) == 0)
            return &column;
    return nullptr;
}

StagingTable OpenStagingTable(ProcedureCall& call, const char* procedure,
                              std::initializer_list<const char*> needed) {
    ServerConnection& connection = call.connection;
    const std::string asked = call.values.empty() ? "" : call.values[0].AsText();
    if (!IsStagingTableName(asked))
        throw ServerError(ErrorKind::Other,
                          std::string(procedure) + ": '" + asked + "' is no staging table name.");
    const std::optional<std::string> table = connection.schema_names().Object(asked);
    if (!table)
        throw connection.personality().FromSqlite(SQLITE_ERROR, "no such table: " + asked);
    StagingTable staging{*table, ColumnsOf(connection, *table)};
    for (const char* column : needed)
        if (FindColumn(staging.columns, column) == nullptr)
            throw connection.personality().FromSqlite(SQLITE_ERROR,
                                                      "no such column: " + asked + "." + column);
    return staging;
}

void Run(ServerConnection& connection, const std::string& sql,
         const std::vector<std::optional<std::string>>& texts) {
    const StatementCache::Lease lease(connection.statements(), sql.c_str());
    if (lease.stmt() == nullptr)
        connection.ThrowSqliteError();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        if (texts[i])
            sqlite3_bind_text(lease.stmt(), index, texts[i]->data(),
                              static_cast<int>(texts[i]->size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(lease.stmt(), index);
    }
    const int rc = sqlite3_step(lease.stmt());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        connection.ThrowSqliteError();
}

} // namespace platform::dbserver::staging
