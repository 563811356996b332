#include "platform/dbserver/mssql_identity_functions.h"

#include "platform/dbserver/counter_store.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"
#include "platform/dbserver/statement_cache.h"

#include <optional>
#include <sqlite3.h>
#include <string>

namespace platform::dbserver {

namespace {

// The statement bound to the values from ?1 on and stepped once: its result code. A statement
// whose table is not made yet (vtl_identity comes with the first identity column) reads no row,
// SQLITE_DONE; one that cannot be prepared for another reason gives that failure's code.
int StepWith(StatementCache::Lease& lease, std::initializer_list<sqlite3_value*> values) {
    if (!lease.stmt())
        return (lease.rc() & 0xff) == SQLITE_ERROR ? SQLITE_DONE : lease.rc();
    int index = 1;
    for (sqlite3_value* value : values)
        sqlite3_bind_value(lease.stmt(), index++, value);
    return sqlite3_step(lease.stmt());
}

// Notes value as this session's last identity value, of the table and of any table; false when
// the note fails, the call then failing with the database's reason (@@IDENTITY would be wrong).
bool NoteLast(sqlite3_context* context, StatementCache& statements, sqlite3_value* table,
              sqlite3_int64 value) {
    StatementCache::Lease note(
        statements, "INSERT INTO temp.vtl_identity_session (name, last_value) VALUES (?1, ?2), "
                    "('', ?2) ON CONFLICT (name) DO UPDATE SET last_value = excluded.last_value");
    if (!note.stmt())
        return !FailedStep(context, note.rc());
    sqlite3_bind_value(note.stmt(), 1, table);
    sqlite3_bind_int64(note.stmt(), 2, value);
    return !FailedStep(context, sqlite3_step(note.stmt()));
}

// The name of a table's counter among the numbers handed out outside transactions: table names
// are the same without case.
std::string CounterName(const std::string& table) {
    std::string name = "identity:" + table;
    for (char& c : name)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return name;
}

// A table's identity as the database holds it.
struct Identity {
    sqlite3_int64 seed = 1;
    sqlite3_int64 increment = 1;
    std::optional<sqlite3_int64> last; // none before the first value
};

// The identity of the table; none for a table without one. A read that fails fails the call
// with the database's reason and sets failed.
std::optional<Identity> IdentityOf(sqlite3_context* context, StatementCache& statements,
                                   const std::string& table, bool& failed) {
    StatementCache::Lease read(statements, "SELECT seed, increment, last_value FROM vtl_identity "
                                           "WHERE name = ?1");
    int rc = SQLITE_DONE;
    if (read.stmt()) {
        sqlite3_bind_text(read.stmt(), 1, table.c_str(), static_cast<int>(table.size()),
                          SQLITE_STATIC);
        rc = sqlite3_step(read.stmt());
    } else if ((read.rc() & 0xff) != SQLITE_ERROR) { // else no identity column is made yet
        rc = read.rc();
    }
    failed = FailedStep(context, rc);
    if (rc != SQLITE_ROW)
        return std::nullopt;
    Identity identity;
    identity.seed = sqlite3_column_int64(read.stmt(), 0);
    identity.increment = sqlite3_column_int64(read.stmt(), 1);
    if (sqlite3_column_type(read.stmt(), 2) != SQLITE_NULL)
        identity.last = sqlite3_column_int64(read.stmt(), 2);
    return identity;
}

// vtl_identity_next(table): the next value, handed out outside the statement's transaction, so
// that a rollback does not hand it out again; the database keeps it as its last value too.
void NextFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    ServerConnection& connection = ConnectionOf(context);
    StatementCache& statements = connection.statements();
    const std::string table = ArgumentText(argv[0]);
    bool failed = false;
    const std::optional<Identity> identity = IdentityOf(context, statements, table, failed);
    if (failed)
        return;
    if (!identity)
        return sqlite3_result_null(context);
    sqlite3_int64 value = 0;
    try {
        value = connection.counters().Next(CounterName(table), identity->last, identity->seed,
                                           identity->increment);
    } catch (const ServerError& error) {
        return FailFunction(context, error);
    }
    // The database's last value is the floor of the next one should the counters be lost: a value
    // it cannot keep fails the statement rather than be used.
    if (FailedNameAndNumberStep(context, statements,
                                "UPDATE vtl_identity SET last_value = ?2 WHERE name = ?1", argv[0],
                                value))
        return;
    if (!NoteLast(context, statements, argv[0], value))
        return;
    sqlite3_result_int64(context, value);
}

// vtl_identity_new(table): a table made anew numbers its rows from its seed.
void NewFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    try {
        ConnectionOf(context).counters().Forget(CounterName(ArgumentText(argv[0])));
    } catch (const ServerError& error) {
        return FailFunction(context, error);
    }
    sqlite3_result_int(context, 0);
}

// Whether IDENTITY_INSERT is ON for the table in this session: the step's result code.
int InsertOn(StatementCache& statements, sqlite3_value* table) {
    StatementCache::Lease on(statements, "SELECT 1 FROM temp.vtl_identity_session WHERE name = ?1 "
                                         "AND insert_on = 1");
    return StepWith(on, {table});
}

// vtl_identity_given(table, value).
void GivenFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    StatementCache& statements = ConnectionOf(context).statements();
    const int on = InsertOn(statements, argv[0]);
    if (FailedStep(context, on))
        return;
    if (on != SQLITE_ROW)
        return FailFunction(context,
                            ServerError(ErrorKind::Integrity,
                                        "Cannot insert explicit value for identity column in "
                                        "table '" +
                                            ArgumentText(argv[0]) +
                                            "' when IDENTITY_INSERT is set to OFF.",
                                        544));
    std::optional<sqlite3_int64> increment;
    {
        StatementCache::Lease take(
            statements,
            "UPDATE vtl_identity SET last_value = CASE WHEN last_value IS NULL OR (increment > 0 "
            "AND ?2 > last_value) OR (increment < 0 AND ?2 < last_value) THEN ?2 ELSE last_value "
            "END WHERE name = ?1 RETURNING increment");
        const int rc = StepWith(take, {argv[0], argv[1]});
        if (FailedStep(context, rc))
            return;
        if (rc == SQLITE_ROW)
            increment = sqlite3_column_int64(take.stmt(), 0);
    }
    // A value given beyond the last one moves the identity on for good, as one handed out does.
    try {
        if (increment)
            ConnectionOf(context).counters().Raise(CounterName(ArgumentText(argv[0])),
                                                   sqlite3_value_int64(argv[1]), *increment);
    } catch (const ServerError& error) {
        return FailFunction(context, error);
    }
    if (!NoteLast(context, statements, argv[0], sqlite3_value_int64(argv[1])))
        return;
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
        const int rc = StepWith(known, {argv[0]});
        if (FailedStep(context, rc))
            return;
        if (rc != SQLITE_ROW)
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
        const int rc = StepWith(other, {argv[0]});
        if (FailedStep(context, rc))
            return;
        if (rc == SQLITE_ROW)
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
    if (FailedStep(context, StepWith(set, {argv[0], argv[1]})))
        return;
    sqlite3_result_int(context, 0);
}

// @@IDENTITY and SCOPE_IDENTITY(): this session's last identity value, NULL before the first.
void LastFunction(sqlite3_context* context, int, sqlite3_value**) {
    StatementCache::Lease last(ConnectionOf(context).statements(),
                               "SELECT last_value FROM temp.vtl_identity_session WHERE name = ''");
    const int rc = StepWith(last, {});
    if (FailedStep(context, rc))
        return;
    if (rc != SQLITE_ROW)
        return sqlite3_result_null(context);
    sqlite3_result_value(context, sqlite3_column_value(last.stmt(), 0));
}

// IDENT_CURRENT('table'): the table's last identity value handed out in any session (rolled
// back or not), its seed before the first; NULL for a table without identity.
void CurrentFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    std::string table = ArgumentText(argv[0]);
    if (table.size() > 4 && (table.compare(0, 4, "dbo.") == 0 || table.compare(0, 4, "DBO.") == 0))
        table.erase(0, 4);
    ServerConnection& connection = ConnectionOf(context);
    bool failed = false;
    const std::optional<Identity> identity =
        IdentityOf(context, connection.statements(), table, failed);
    if (failed)
        return;
    if (!identity)
        return sqlite3_result_null(context);
    std::optional<sqlite3_int64> handed_out;
    try {
        handed_out = connection.counters().Last(CounterName(table));
    } catch (const ServerError& error) {
        return FailFunction(context, error);
    }
    std::optional<sqlite3_int64> last = identity->last;
    if (handed_out &&
        (!last || (identity->increment < 0 ? *handed_out < *last : *handed_out > *last)))
        last = handed_out;
    sqlite3_result_int64(context, last ? *last : identity->seed);
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_identity_next", 1, false, NextFunction},
    {"vtl_identity_new", 1, false, NewFunction},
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
