/*
 * Gives a connection SQL functions through which SELECTs written by the translator do work that
 * SQLite has no statement for. A call arrives from SQLite with its arguments, finds its
 * ServerConnection through the context, and answers NULL on success. A ServerError is caught
 * inside the callback and handed to FailFunction, because a C++ exception must not unwind through
 * SQLite's C frames. The two rename functions share RenameTriggers and expect the ALTER TABLE to
 * have run already.
 */
#include "platform/dbserver/oracle_statement_functions.h"

#include "platform/dbserver/column_fit.h"
#include "platform/dbserver/oracle_column_change.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_logins.h"
#include "platform/dbserver/sql_functions.h"
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>
#include <string>
#include <strings.h>
#include <vector>

namespace platform::dbserver {

namespace {

void CallFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        CallNamedProcedure(context, argc, argv);
        sqlite3_result_null(context);
    } catch (const ServerError& error) {
        FailFunction(context, error);
    }
}

// Another user's name is refused before the password is looked at, so the first error is ORA-01031
// even when both are wrong.
void AlterUserFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    ServerConnection& connection = ConnectionOf(context);
    const std::string user = ArgumentText(argv[0]);
    const std::string password = ArgumentText(argv[1]);
    try {
        if (strcasecmp(user.c_str(), connection.login().c_str()) != 0)
            throw ServerError(ErrorKind::Other, "ORA-01031: insufficient privileges", 1031);
        if (password.empty())
            throw ServerError(ErrorKind::Syntax, "ORA-00988: missing or invalid password(s)", 988);
        // The connection's own login is passed, not the name as typed, which may differ from it in
        // case.
        SetLoginPassword(connection.handle(), connection.login(), password);
        sqlite3_result_null(context);
    } catch (const ServerError& error) {
        FailFunction(context, error);
    }
}

// Runs the statements that renamed gives for each trigger (name, creation text) of the table.
template <typename Renamed>
void RenameTriggers(sqlite3_context* context, sqlite3_value* table, Renamed renamed) {
    ServerConnection& connection = ConnectionOf(context);
    // The new statements are gathered first and run after the lease's block has closed, so no scan
    // of sqlite_master is open while they execute.
    std::vector<std::string> renames;
    {
        StatementCache::Lease triggers(connection.statements(),
                                       "SELECT name, sql FROM main.sqlite_master WHERE type = "
                                       "'trigger' AND tbl_name = ?1 COLLATE NOCASE");
        // Starts as the lease's own code, so that a query that could not be prepared is reported
        // by the same check as a failed step.
        int rc = triggers.rc();
        if (triggers.stmt()) {
            sqlite3_bind_value(triggers.stmt(), 1, table);
            while ((rc = sqlite3_step(triggers.stmt())) == SQLITE_ROW) {
                const auto text = [&](int i) {
                    // SQLite's pointer holds only until the next step, hence the copy; a NULL
                    // column becomes an empty text.
                    const auto* chars = sqlite3_column_text(triggers.stmt(), i);
                    return chars ? std::string(reinterpret_cast<const char*>(chars))
                                 : std::string();
                };
                renames.push_back(renamed(text(0), text(1)));
            }
        }
        // A list cut short would leave some triggers with the old names.
        if (FailedStep(context, rc))
            return;
    }
    try {
        for (const std::string& rename : renames) {
            // An empty text means there is nothing to run for that trigger.
            if (!rename.empty())
                connection.ExecuteInternal(rename.c_str());
        }
        sqlite3_result_null(context);
    } catch (const ServerError& error) {
        FailFunction(context, error);
    }
}

// vtl_table_renamed(from, to): the column triggers (column_fit.h) of the table renamed from from
// to to take names of to.
void TableRenamedFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const std::string from = ArgumentText(argv[0]);
    const std::string to = ArgumentText(argv[1]);
    // The lookup uses the new name: after ALTER TABLE a RENAME TO b, sqlite_master lists the
    // triggers under b, and a search for a would find none.
    RenameTriggers(context, argv[1], [&](const std::string& name, const std::string& sql) {
        return RenamedTableTrigger(name, sql, from, to);
    });
}

// vtl_column_renamed(table, from, to): the triggers of the column renamed from from to to take
// names of to.
void ColumnRenamedFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const std::string table = ArgumentText(argv[0]);
    const std::string from = ArgumentText(argv[1]);
    const std::string to = ArgumentText(argv[2]);
    // A column rename leaves the table's name alone, so the first argument finds the triggers.
    RenameTriggers(context, argv[0], [&](const std::string& name, const std::string& sql) {
        return RenamedColumnTrigger(name, sql, table, from, to);
    });
}

// vtl_modify_refused(number, owner): fails with Oracle's error of the number for an ALTER TABLE
// ... MODIFY that the table's rows forbid (oracle_column_change.h).
void ModifyRefusedFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const long long number = sqlite3_value_int64(argv[0]);
    // 2296 counts as an integrity error; another number, such as 1440, is of kind Other.
    FailFunction(context, ServerError(number == 2296 ? ErrorKind::Integrity : ErrorKind::Other,
                                      OracleModifyRefusal(number, ArgumentText(argv[1])),
                                      static_cast<int>(number)));
}

// vtl_call takes a varying number of arguments: CALL p(1, 2) arrives as three, the name and two
// values. The fixed counts of the others keep their argv indexes in range.
constexpr SqlFunction kFunctions[] = {
    {"vtl_call", -1, false, CallFunction},
    {"vtl_alter_user", 2, false, AlterUserFunction},
    {"vtl_table_renamed", 2, false, TableRenamedFunction},
    {"vtl_column_renamed", 3, false, ColumnRenamedFunction},
    {"vtl_modify_refused", 2, false, ModifyRefusedFunction},
};

} // namespace

// Must run before a translated statement that uses these functions is prepared, as SQLite resolves
// function names at that point.
void AttachOracleStatementFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
