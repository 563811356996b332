#include "platform/dbserver/mssql_identity_functions.h"

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>
#include <string>

namespace platform::dbserver {

namespace {

// The statement bound to the values from ?1 on and stepped once: its result code; a statement
// that cannot be prepared (a table not made yet) is SQLITE_ERROR.
int StepWith(StatementCache::Lease& lease, std::initializer_list<sqlite3_value*> values) {
    if (!lease.stmt())
        return SQLITE_ERROR;
    int index = 1;
    for (sqlite3_value* value : values)
        sqlite3_bind_value(lease.stmt(), index++, value);
    return sqlite3_step(lease.stmt());
}

// Notes value as this session's last identity value, of the table and of any table.
void NoteLast(StatementCache& statements, sqlite3_value* table, sqlite3_int64 value) {
    StatementCache::Lease note(
        statements, "INSERT INTO temp.vtl_identity_session (name, last_value) VALUES (?1, ?2), "
                    "('', ?2) ON CONFLICT (name) DO UPDATE SET last_value = excluded.last_value");
    if (!note.stmt())
        return;
    sqlite3_bind_value(note.stmt(), 1, table);
    sqlite3_bind_int64(note.stmt(), 2, value);
    sqlite3_step(note.stmt());
}

// vtl_identity_next(table).
void NextFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    StatementCache& statements = ConnectionOf(context).statements();
    sqlite3_int64 value = 0;
    {
        StatementCache::Lease next(statements,
                                   "UPDATE vtl_identity SET last_value = CASE WHEN last_value IS "
                                   "NULL THEN seed ELSE last_value + increment END WHERE name = "
                                   "?1 RETURNING last_value");
        if (StepWith(next, {argv[0]}) != SQLITE_ROW)
            return sqlite3_result_null(context);
        value = sqlite3_column_int64(next.stmt(), 0);
    }
    NoteLast(statements, argv[0], value);
    sqlite3_result_int64(context, value);
}

// Whether IDENTITY_INSERT is ON for the table in this session.
bool InsertOn(StatementCache& statements, sqlite3_value* table) {
    StatementCache::Lease on(statements, "SELECT 1 FROM temp.vtl_identity_session WHERE name = ?1 "
                                         "AND insert_on = 1");
    return StepWith(on, {table}) == SQLITE_ROW;
}

// vtl_identity_given(table, value).
void GivenFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    StatementCache& statements = ConnectionOf(context).statements();
    if (!InsertOn(statements, argv[0]))
        return FailFunction(context,
                            ServerError(ErrorKind::Integrity,
                                        "Cannot insert explicit value for identity column in "
                                        "table '" +
                                            ArgumentText(argv[0]) +
                                            "' when IDENTITY_INSERT is set to OFF.",
                                        544));
    {
        StatementCache::Lease take(
            statements,
            "UPDATE vtl_identity SET last_value = CASE WHEN last_value IS NULL OR (increment > 0 "
            "AND ?2 > last_value) OR (increment < 0 AND ?2 < last_value) THEN ?2 ELSE last_value "
            "END WHERE name = ?1");
        StepWith(take, {argv[0], argv[1]});
    }
    NoteLast(statements, argv[0], sqlite3_value_int64(argv[1]));
    sqlite3_result_int(context, 1);
}

// vtl_identity_kept(column).
void KeptFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    FailFunction(context,
                 ServerError(ErrorKind::Syntax,
                             "Cannot update identity column '" + ArgumentText(argv[0]) + "'.",
                             8102));
}

// vtl_identity_insert(table, on).
void InsertFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    StatementCache& statements = ConnectionOf(context).statements();
    const std::string table = ArgumentText(argv[0]);
    {
        StatementCache::Lease known(statements, "SELECT 1 FROM vtl_identity WHERE name = ?1");
        if (StepWith(known, {argv[0]}) != SQLITE_ROW)
            return FailFunction(context, ServerError(ErrorKind::Syntax,
                                                     "Table '" + table +
                                                         "' does not have the identity property. "
                                                         "Cannot perform SET operation.",
                                                     8106));
    }
    const bool on = sqlite3_value_int(argv[1]) != 0;
    if (on) {
        StatementCache::Lease other(statements,
                                    "SELECT name FROM temp.vtl_identity_session WHERE insert_on = "
                                    "1 AND name <> ?1");
        if (StepWith(other, {argv[0]}) == SQLITE_ROW)
            return FailFunction(context,
                                ServerError(ErrorKind::Syntax,
                                            "IDENTITY_INSERT is already ON for table '" +
                                                std::string(reinterpret_cast<const char*>(
                                                    sqlite3_column_text(other.stmt(), 0))) +
                                                "'. Cannot perform SET operation for table '" +
                                                table + "'.",
                                            8107));
    }
    StatementCache::Lease set(statements,
                              "INSERT INTO temp.vtl_identity_session (name, insert_on) VALUES "
                              "(?1, ?2) ON CONFLICT (name) DO UPDATE SET insert_on = ?2");
    StepWith(set, {argv[0], argv[1]});
    sqlite3_result_int(context, 0);
}

// @@IDENTITY and SCOPE_IDENTITY(): this session's last identity value, NULL before the first.
void LastFunction(sqlite3_context* context, int, sqlite3_value**) {
    StatementCache::Lease last(ConnectionOf(context).statements(),
                               "SELECT last_value FROM temp.vtl_identity_session WHERE name = ''");
    if (StepWith(last, {}) != SQLITE_ROW)
        return sqlite3_result_null(context);
    sqlite3_result_value(context, sqlite3_column_value(last.stmt(), 0));
}

// IDENT_CURRENT('table'): the table's last identity value in any session, its seed before the
// first; NULL for a table without identity.
void CurrentFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    std::string table = ArgumentText(argv[0]);
    if (table.size() > 4 && (table.compare(0, 4, "dbo.") == 0 || table.compare(0, 4, "DBO.") == 0))
        table.erase(0, 4);
    StatementCache::Lease current(
        ConnectionOf(context).statements(),
        "SELECT ifnull(last_value, seed) FROM vtl_identity WHERE name = ?1");
    if (!current.stmt())
        return sqlite3_result_null(context);
    sqlite3_bind_text(current.stmt(), 1, table.c_str(), static_cast<int>(table.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(current.stmt()) != SQLITE_ROW)
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, sqlite3_column_int64(current.stmt(), 0));
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_identity_next", 1, false, NextFunction},
    {"vtl_identity_given", 2, false, GivenFunction},
    {"vtl_identity_kept", 1, false, KeptFunction},
    {"vtl_identity_insert", 2, false, InsertFunction},
    {"vtl_last_identity", 0, false, LastFunction},
    {"scope_identity", 0, false, LastFunction},
    {"ident_current", 1, false, CurrentFunction},
};

} // namespace

void AttachMSSqlIdentityFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
    connection.ExecuteInternal(
        "CREATE TEMP TABLE IF NOT EXISTS vtl_identity_session (name TEXT PRIMARY KEY COLLATE "
        "NOCASE, insert_on INTEGER NOT NULL DEFAULT 0, last_value INTEGER)");
}

} // namespace platform::dbserver
