#include "platform/dbserver/oracle_statement_functions.h"

#include "platform/dbserver/column_fit.h"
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

void AlterUserFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    ServerConnection& connection = ConnectionOf(context);
    const std::string user = ArgumentText(argv[0]);
    const std::string password = ArgumentText(argv[1]);
    try {
        if (strcasecmp(user.c_str(), connection.login().c_str()) != 0)
            throw ServerError(ErrorKind::Other, "ORA-01031: insufficient privileges", 1031);
        if (password.empty())
            throw ServerError(ErrorKind::Syntax, "ORA-00988: missing or invalid password(s)", 988);
        SetLoginPassword(connection.handle(), connection.login(), password);
        sqlite3_result_null(context);
    } catch (const ServerError& error) {
        FailFunction(context, error);
    }
}

// vtl_table_renamed(from, to): the column triggers of the table renamed from from to to
// (column_fit.h) take names of to.
void TableRenamedFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    ServerConnection& connection = ConnectionOf(context);
    const std::string from = ArgumentText(argv[0]);
    const std::string to = ArgumentText(argv[1]);
    std::vector<std::string> renames;
    {
        StatementCache::Lease triggers(connection.statements(),
                                       "SELECT name, sql FROM main.sqlite_master WHERE type = "
                                       "'trigger' AND tbl_name = ?1 COLLATE NOCASE");
        if (triggers.stmt()) {
            sqlite3_bind_value(triggers.stmt(), 1, argv[1]);
            while (sqlite3_step(triggers.stmt()) == SQLITE_ROW) {
                const auto text = [&](int i) {
                    const auto* chars = sqlite3_column_text(triggers.stmt(), i);
                    return chars ? std::string(reinterpret_cast<const char*>(chars))
                                 : std::string();
                };
                renames.push_back(RenamedColumnTrigger(text(0), text(1), from, to));
            }
        }
    }
    try {
        for (const std::string& rename : renames) {
            if (!rename.empty())
                connection.ExecuteInternal(rename.c_str());
        }
        sqlite3_result_null(context);
    } catch (const ServerError& error) {
        FailFunction(context, error);
    }
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_call", -1, false, CallFunction},
    {"vtl_alter_user", 2, false, AlterUserFunction},
    {"vtl_table_renamed", 2, false, TableRenamedFunction},
};

} // namespace

void AttachOracleStatementFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
