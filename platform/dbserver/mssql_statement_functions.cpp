#include "platform/dbserver/mssql_statement_functions.h"

#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver {

namespace {

// vtl_exec('name', arguments...): the procedure with its arguments by position.
void ExecFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        sqlite3_result_int(context, CallNamedProcedure(context, argc, argv));
    } catch (const ServerError& error) {
        FailFunction(context, error);
    }
}

bool IsDateTimeType(const char* declared) {
    return declared &&
           (strcasecmp(declared, "DATETIME") == 0 || strcasecmp(declared, "SMALLDATETIME") == 0);
}

// vtl_typed_literal('text', 'table', 'column')
void TypedLiteralFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const std::string table = ArgumentText(argv[1]);
    const std::string column = ArgumentText(argv[2]);
    const char* declared = nullptr;
    if (sqlite3_table_column_metadata(sqlite3_context_db_handle(context), nullptr, table.c_str(),
                                      column.c_str(), &declared, nullptr, nullptr, nullptr,
                                      nullptr) != SQLITE_OK ||
        !IsDateTimeType(declared))
        return sqlite3_result_value(context, argv[0]);
    const auto time = ParseServerTime(ArgumentText(argv[0]));
    if (!time)
        return FailFunction(
            context,
            ServerError(ErrorKind::Conversion,
                        "Conversion failed when converting datetime from character string.", 241));
    ResultText(context, FormatServerTime(*time));
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_exec", -1, false, ExecFunction},
    {"vtl_typed_literal", 3, true, TypedLiteralFunction},
};

} // namespace

void AttachMSSqlStatementFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
