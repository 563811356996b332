#include "platform/dbserver/oracle_sequence_functions.h"

#include "platform/dbserver/counter_store.h"
#include "platform/dbserver/oracle_names.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>
#include <string>

namespace platform::dbserver {

namespace {

ServerError NoSequence() {
    return ServerError(ErrorKind::NoObject, "ORA-02289: sequence does not exist", 2289);
}

// The name of a sequence's counter among the numbers handed out outside transactions.
std::string CounterName(sqlite3_value* sequence) {
    return "sequence:" + ArgumentText(sequence);
}

// The statement's text bound to the function's arguments from its first on, stepped once: its
// result code (SQLITE_ROW with a row to read). A statement whose table is not made yet
// (vtl_sequences comes with the first sequence) reads no row, SQLITE_DONE; one that cannot be
// prepared for another reason gives that failure's code.
int StepWith(StatementCache::Lease& lease, int argc, sqlite3_value** argv) {
    if (!lease.stmt())
        return (lease.rc() & 0xff) == SQLITE_ERROR ? SQLITE_DONE : lease.rc();
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(lease.stmt(), i + 1, argv[i]);
    return sqlite3_step(lease.stmt());
}

// vtl_create_sequence(name, start, increment).
void CreateSequenceFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    StatementCache& statements = ConnectionOf(context).statements();
    {
        StatementCache::Lease used(statements,
                                   "SELECT 1 FROM main.sqlite_master WHERE name = ?1 COLLATE "
                                   "NOCASE UNION ALL SELECT 1 FROM vtl_sequences WHERE name = ?1");
        const int rc = StepWith(used, 1, argv);
        if (FailedStep(context, rc))
            return;
        if (rc == SQLITE_ROW)
            return FailFunction(context, ServerError(ErrorKind::Syntax,
                                                     "ORA-00955: name is already used by an "
                                                     "existing object",
                                                     955));
    }
    StatementCache::Lease insert(statements,
                                 "INSERT INTO vtl_sequences (name, next_value, increment) "
                                 "VALUES (?1, ?2, ?3)");
    if (StepWith(insert, argc, argv) != SQLITE_DONE)
        return FailFunction(context,
                            ServerError(ErrorKind::Other, sqlite3_errmsg(statements.db()), 20000));
    // A sequence made anew starts at its start.
    try {
        ConnectionOf(context).counters().Forget(CounterName(argv[0]));
    } catch (const ServerError& error) {
        return FailFunction(context, error);
    }
    sqlite3_result_int(context, 0);
}

// vtl_drop_sequence(name); a sequence made again has no CURRVAL in this session.
void DropSequenceFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    StatementCache& statements = ConnectionOf(context).statements();
    {
        StatementCache::Lease drop(statements,
                                   "DELETE FROM vtl_sequences WHERE name = ?1 RETURNING name");
        const int rc = StepWith(drop, 1, argv);
        if (FailedStep(context, rc))
            return;
        if (rc != SQLITE_ROW)
            return FailFunction(context, NoSequence());
    }
    StatementCache::Lease forget(statements,
                                 "DELETE FROM temp.vtl_sequence_session WHERE name = ?1");
    if (FailedStep(context, StepWith(forget, 1, argv)))
        return;
    sqlite3_result_int(context, 0);
}

// vtl_nextval(name): the sequence's next number, handed out outside the statement's transaction
// so that a rollback does not hand it out again; the database keeps the number after it too. It
// is this session's CURRVAL from then on.
void NextValueFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    ServerConnection& connection = ConnectionOf(context);
    StatementCache& statements = connection.statements();
    sqlite3_int64 next_value = 0;
    sqlite3_int64 increment = 0;
    {
        StatementCache::Lease read(
            statements, "SELECT next_value, increment FROM vtl_sequences WHERE name = ?1");
        const int rc = StepWith(read, 1, argv);
        if (FailedStep(context, rc))
            return;
        if (rc != SQLITE_ROW)
            return FailFunction(context, NoSequence());
        next_value = sqlite3_column_int64(read.stmt(), 0);
        increment = sqlite3_column_int64(read.stmt(), 1);
    }
    sqlite3_int64 value = 0;
    try {
        value = connection.counters().Next(CounterName(argv[0]), next_value - increment, next_value,
                                           increment);
    } catch (const ServerError& error) {
        return FailFunction(context, error);
    }
    if (FailedNameAndNumberStep(context, statements,
                                "UPDATE vtl_sequences SET next_value = ?2 + increment WHERE name = "
                                "?1",
                                argv[0], value))
        return;
    // The number becomes this session's CURRVAL; a note that fails fails the call rather than
    // leave CURRVAL at an earlier number.
    if (FailedNameAndNumberStep(context, statements,
                                "INSERT INTO temp.vtl_sequence_session (name, last_value) VALUES "
                                "(?1, ?2) ON CONFLICT (name) DO UPDATE SET last_value = "
                                "excluded.last_value",
                                argv[0], value))
        return;
    sqlite3_result_int64(context, value);
}

// vtl_currval(name): the number this session's last NEXTVAL of the sequence gave.
void CurrentValueFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    StatementCache& statements = ConnectionOf(context).statements();
    {
        StatementCache::Lease exists(statements, "SELECT 1 FROM vtl_sequences WHERE name = ?1");
        const int rc = StepWith(exists, 1, argv);
        if (FailedStep(context, rc))
            return;
        if (rc != SQLITE_ROW)
            return FailFunction(context, NoSequence());
    }
    StatementCache::Lease last(statements,
                               "SELECT last_value FROM temp.vtl_sequence_session WHERE name = ?1");
    const int rc = StepWith(last, 1, argv);
    if (FailedStep(context, rc))
        return;
    if (rc != SQLITE_ROW)
        return FailFunction(context, ServerError(ErrorKind::Other,
                                                 "ORA-08002: sequence " +
                                                     OracleNameOfStored(ArgumentText(argv[0])) +
                                                     ".CURRVAL is not yet defined in this session",
                                                 8002));
    sqlite3_result_int64(context, sqlite3_column_int64(last.stmt(), 0));
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_create_sequence", 3, false, CreateSequenceFunction},
    {"vtl_drop_sequence", 1, false, DropSequenceFunction},
    {"vtl_nextval", 1, false, NextValueFunction},
    {"vtl_currval", 1, false, CurrentValueFunction},
};

} // namespace

void AttachOracleSequenceFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
    connection.ExecuteInternal("CREATE TEMP TABLE IF NOT EXISTS vtl_sequence_session (name TEXT "
                               "PRIMARY KEY COLLATE NOCASE, last_value INTEGER NOT NULL)");
}

} // namespace platform::dbserver
