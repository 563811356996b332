#include "platform/dbserver/mssql_statement_functions.h"

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <sqlite3.h>
#include <strings.h>
#include <vector>

namespace platform::dbserver {

namespace {

SqlValue ValueOf(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return SqlValue::Int(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return SqlValue::Double(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return SqlValue::Text(ArgumentText(value));
    case SQLITE_BLOB:
        return SqlValue::Blob(std::string(static_cast<const char*>(sqlite3_value_blob(value)),
                                          static_cast<size_t>(sqlite3_value_bytes(value))));
    default:
        return SqlValue();
    }
}

// vtl_exec('name', arguments...): the procedure with its arguments by position.
void ExecFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    ServerConnection& connection = ConnectionOf(context);
    if (argc < 1)
        return FailFunction(
            context, ServerError(ErrorKind::Syntax, "A procedure call names no procedure.", 102));
    try {
        const ProcedureDeclaration declaration = connection.FindProcedure(ArgumentText(argv[0]));
        std::vector<SqlValue> values;
        for (int i = 1; i < argc; ++i)
            values.push_back(ValueOf(argv[i]));
        sqlite3_result_int(context, connection.CallProcedure(declaration, values));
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
