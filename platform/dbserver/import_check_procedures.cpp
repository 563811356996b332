// The import's check procedures of the system's schema, comparing staged rows with the
// database before anything is imported:
// - qel_check_import(table, mode): every row of the elements staging table whose
//   QEL_IMP_CHANGED is 1 gets QEL_IMP_STATUS 0 (no ELEMENT row of its QELKEY), 2 (it exists)
//   plus 4 (every staged column that ELEMENT holds is equal, dates by the day), or 1 with
//   QEL_CONFLICT_DESC saying why (the key is an element of another ENTITY_TYPE);
// - qel_check_import_xref(table, mode): the link rows get 0, 2 (plus 4), or 1 when the key is a
//   link of other ends or another relationship; with mode 1 only the rows naming an element of
//   the matching elements staging table whose QEL_IMP_CHANGED is 1.
// Both take only staging-table names (staging_table_name.h) of tables that exist; the name
// enters the statements as the catalogue spells it, quoted. Each call is one unit of work: a
// failure undoes it and fails the call with the server's error; success returns 0.
#include "platform/dbserver/personality.h"
#include "platform/dbserver/schema_names.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/staging_table_name.h"
#include "platform/dbserver/statement_cache.h"

#include <cctype>
#include <sqlite3.h>
#include <strings.h>

#include <string>
#include <vector>

namespace platform::dbserver {

namespace {

// The staging columns that the import adds to the exported ones: never compared.
constexpr const char* kStagingColumns[] = {
    "QEL_ORIG_FILE_TYPE", "QEL_ORIG_FILE_NAME", "QEL_EXP_TABLES",
    "QEL_IMP_STATUS",     "QEL_IMP_CHANGED",    "QEL_MARK_FLAG",
    "QEL_MASTER_ELEMENT", "QEL_CONFLICT_DESC",  "FILE_ORIG_AT"};

std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

struct Column {
    std::string name;
    std::string type;
};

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

// The staging table of the call's first value as the catalogue spells it, with its columns;
// refused unless it follows the staging rule, exists and has the columns needed.
struct StagingTable {
    std::string name;
    std::vector<Column> columns;
};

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

// "e.C IS s.C AND ..." over the exported columns that both tables hold (dates by the day);
// "1" when they share none.
std::string EqualColumns(const std::vector<Column>& staged, const std::vector<Column>& target,
                         const std::vector<const char*>& skipped) {
    std::string condition = "1";
    for (const Column& column : staged) {
        if (IsStagingColumn(column.name))
            continue;
        bool skip = false;
        for (const char* name : skipped)
            skip = skip || strcasecmp(name, column.name.c_str()) == 0;
        const Column* other = FindColumn(target, column.name.c_str());
        if (skip || other == nullptr)
            continue;
        const std::string e = "e." + Quoted(other->name);
        const std::string s = "s." + Quoted(column.name);
        std::string type = other->type;
        for (char& c : type)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool date =
            type.find("DATE") != std::string::npos || type.find("TIME") != std::string::npos;
        condition += date ? " AND substr(" + e + ", 1, 10) IS substr(" + s + ", 1, 10)"
                          : " AND " + e + " IS " + s;
    }
    return condition;
}

void Run(ServerConnection& connection, const std::string& sql) {
    const StatementCache::Lease lease(connection.statements(), sql.c_str());
    if (lease.stmt() == nullptr)
        connection.ThrowSqliteError();
    const int rc = sqlite3_step(lease.stmt());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        connection.ThrowSqliteError();
}

int CheckImport(ProcedureCall& call) {
    ServerConnection& connection = call.connection;
    const StagingTable staging = OpenStagingTable(
        call, "qel_check_import",
        {"QELKEY", "ENTITY_TYPE", "QEL_IMP_STATUS", "QEL_IMP_CHANGED", "QEL_CONFLICT_DESC"});
    const std::string t = "main." + Quoted(staging.name);
    const std::string equal =
        EqualColumns(staging.columns, ColumnsOf(connection, "ELEMENT"), {"QELKEY"});
    const std::string element = "SELECT 1 FROM main.ELEMENT e WHERE e.QELKEY = s.QELKEY";
    const std::string changed = " WHERE s.QEL_IMP_CHANGED = 1 AND ";
    Run(connection, "UPDATE " + t + " AS s SET QEL_IMP_STATUS = 0, QEL_CONFLICT_DESC = NULL" +
                        changed + "NOT EXISTS (" + element + ")");
    Run(connection,
        "UPDATE " + t +
            " AS s SET QEL_IMP_STATUS = 1, QEL_CONFLICT_DESC = substr('QELKEY ' || s.QELKEY || "
            "' is an element of the type ' || (SELECT e.ENTITY_TYPE FROM main.ELEMENT e WHERE "
            "e.QELKEY = s.QELKEY), 1, 255)" +
            changed + "EXISTS (" + element + " AND e.ENTITY_TYPE <> s.ENTITY_TYPE)");
    Run(connection, "UPDATE " + t + " AS s SET QEL_IMP_STATUS = 2 + CASE WHEN EXISTS (" + element +
                        " AND " + equal + ") THEN 4 ELSE 0 END, QEL_CONFLICT_DESC = NULL" +
                        changed + "EXISTS (" + element + " AND e.ENTITY_TYPE = s.ENTITY_TYPE)");
    return 0;
}

int CheckImportXref(ProcedureCall& call) {
    ServerConnection& connection = call.connection;
    const StagingTable staging =
        OpenStagingTable(call, "qel_check_import_xref",
                         {"QELKEY", "PARENT_QELKEY", "CHILD_QELKEY", "RELATIONSHIP_ID",
                          "QEL_IMP_STATUS", "QEL_CONFLICT_DESC"});
    const bool recordMode = call.values.size() > 1 && call.values[1].AsInt64() == 1;
    const std::string t = "main." + Quoted(staging.name);
    std::string scope = " WHERE ";
    if (recordMode) {
        const std::string elements = ElementsStagingTableOf(staging.name);
        const std::optional<std::string> table = connection.schema_names().Object(elements);
        if (!table)
            throw connection.personality().FromSqlite(SQLITE_ERROR, "no such table: " + elements);
        scope += "EXISTS (SELECT 1 FROM main." + Quoted(*table) +
                 " m WHERE m.QEL_IMP_CHANGED = 1 AND (m.QELKEY = s.PARENT_QELKEY OR m.QELKEY = "
                 "s.CHILD_QELKEY)) AND ";
    }
    const std::string equal =
        EqualColumns(staging.columns, ColumnsOf(connection, "XREF_ELEMENT"),
                     {"QELKEY", "PARENT_QELKEY", "CHILD_QELKEY", "RELATIONSHIP_ID"});
    const std::string link = "SELECT 1 FROM main.XREF_ELEMENT e WHERE e.QELKEY = s.QELKEY";
    const std::string same = " AND e.PARENT_QELKEY = s.PARENT_QELKEY AND e.CHILD_QELKEY = "
                             "s.CHILD_QELKEY AND e.RELATIONSHIP_ID = s.RELATIONSHIP_ID";
    Run(connection, "UPDATE " + t + " AS s SET QEL_IMP_STATUS = 0, QEL_CONFLICT_DESC = NULL" +
                        scope + "NOT EXISTS (" + link + ")");
    Run(connection, "UPDATE " + t +
                        " AS s SET QEL_IMP_STATUS = 1, QEL_CONFLICT_DESC = substr('QELKEY ' || "
                        "s.QELKEY || ' is a link of other elements or another relationship', 1, "
                        "255)" +
                        scope + "EXISTS (" + link + ") AND NOT EXISTS (" + link + same + ")");
    Run(connection, "UPDATE " + t + " AS s SET QEL_IMP_STATUS = 2 + CASE WHEN EXISTS (" + link +
                        same + " AND " + equal + ") THEN 4 ELSE 0 END, QEL_CONFLICT_DESC = NULL" +
                        scope + "EXISTS (" + link + same + ")");
    return 0;
}

const ProcedureRegistration kCheckImport("qel_check_import", CheckImport);
const ProcedureRegistration kCheckImportXref("qel_check_import_xref", CheckImportXref);

} // namespace

} // namespace platform::dbserver
