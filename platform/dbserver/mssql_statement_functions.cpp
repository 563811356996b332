#include "platform/dbserver/mssql_statement_functions.h"

#include "platform/dbserver/mssql_date_functions.h"
#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"
#include "platform/dbserver/sql_literals.h"

#include <algorithm>
#include <sqlite3.h>
#include <string>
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

// The declared type of the column (a name, or a position counted from 0) in the first of the
// tables ("T1,T2") that has it; none when none has.
std::string DeclaredType(sqlite3* db, const std::string& tables, sqlite3_value* column) {
    const bool position = sqlite3_value_type(column) == SQLITE_INTEGER;
    const std::string name = ArgumentText(column);
    size_t begin = 0;
    while (begin <= tables.size()) {
        const size_t comma = std::min(tables.find(',', begin), tables.size());
        const std::string table = tables.substr(begin, comma - begin);
        begin = comma + 1;
        const char* declared = nullptr;
        if (!position) {
            if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), name.c_str(), &declared,
                                              nullptr, nullptr, nullptr, nullptr) == SQLITE_OK)
                return declared ? declared : "";
            continue;
        }
        sqlite3_stmt* stmt = nullptr;
        std::string type;
        const int index = sqlite3_value_int(column);
        if (sqlite3_prepare_v2(db, ("SELECT * FROM " + QuotedName(table)).c_str(), -1, &stmt,
                               nullptr) == SQLITE_OK &&
            index >= 0 && index < sqlite3_column_count(stmt)) {
            declared = sqlite3_column_decltype(stmt, index);
            type = declared ? declared : "";
        }
        sqlite3_finalize(stmt);
        if (!type.empty())
            return type;
    }
    return std::string();
}

// vtl_typed_literal('text', 'tables', column): a text literal that meets the column, read as
// the column's type reads it.
void TypedLiteralFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL ||
        !IsDateTimeType(
            DeclaredType(sqlite3_context_db_handle(context), ArgumentText(argv[1]), argv[2])
                .c_str()))
        return sqlite3_result_value(context, argv[0]);
    const auto time = ServerTimeOfValue(argv[0]);
    if (!time)
        return FailFunction(context, DateConversionError(argv[0]));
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
