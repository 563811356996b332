#include "platform/dbserver/oracle_statement_functions.h"

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_logins.h"
#include "platform/dbserver/sql_functions.h"

#include <sqlite3.h>
#include <strings.h>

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

constexpr SqlFunction kFunctions[] = {
    {"vtl_call", -1, false, CallFunction},
    {"vtl_alter_user", 2, false, AlterUserFunction},
};

} // namespace

void AttachOracleStatementFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
