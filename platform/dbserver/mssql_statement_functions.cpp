#include "platform/dbserver/mssql_statement_functions.h"

#include "platform/dbserver/mssql_convert_function.h"
#include "platform/dbserver/mssql_date_functions.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/statement_cache.h"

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

// The declared type of the column at a position of the table's rows; none when there is none.
// The connection keeps the statement of the table's rows: a step, which reads no row, brings it
// up to date with the schema; a statement that cannot run is prepared anew.
std::string DeclaredTypeAt(StatementCache& statements, const std::string& table, int index) {
    const std::string rows = "SELECT * FROM " + QuotedName(table);
    const char* declared = nullptr;
    {
        const StatementCache::Lease kept(statements, (rows + " LIMIT 0").c_str());
        // A step that fails answers nothing here: the types then come from the text prepared
        // anew, which reads the schema only.
        if (kept.stmt() && sqlite3_step(kept.stmt()) == SQLITE_DONE) {
            if (index >= 0 && index < sqlite3_column_count(kept.stmt()))
                declared = sqlite3_column_decltype(kept.stmt(), index);
            return declared ? declared : "";
        }
    }
    sqlite3_stmt* stmt = nullptr;
    std::string type;
    if (sqlite3_prepare_v2(statements.db(), rows.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        index >= 0 && index < sqlite3_column_count(stmt)) {
        declared = sqlite3_column_decltype(stmt, index);
        type = declared ? declared : "";
    }
    sqlite3_finalize(stmt);
    return type;
}

// The declared type of the column (a name, or a position counted from 0) in the first of the
// tables ("T1,T2") that has it; none when none has.
std::string DeclaredType(StatementCache& statements, const std::string& tables,
                         sqlite3_value* column) {
    sqlite3* db = statements.db();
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
        const std::string type = DeclaredTypeAt(statements, table, sqlite3_value_int(column));
        if (!type.empty())
            return type;
    }
    return std::string();
}

// vtl_typed_literal('text', 'tables', column): a text literal that meets the column, read as
// the column's type reads it: a time for a datetime column, a number as the server converts a
// varchar for a number column (of a bit column the words TRUE and FALSE too).
void TypedLiteralFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_value(context, argv[0]);
    const std::string declared =
        DeclaredType(ConnectionOf(context).statements(), ArgumentText(argv[1]), argv[2]);
    if (!IsDateTimeType(declared.c_str())) {
        if (!ResultAsMSSqlNumber(context, declared, argv[0]))
            sqlite3_result_value(context, argv[0]);
        return;
    }
    std::optional<ServerError> error;
    const auto time = KeptServerTimeOfValue(argv[0],
                                            strcasecmp(declared.c_str(), "SMALLDATETIME") == 0
                                                ? ServerTimeType::SmallDateTime
                                                : ServerTimeType::DateTime,
                                            SessionDateOrder(context), error);
    if (!time)
        return FailFunction(context, *error);
    ResultText(context, FormatServerTime(*time));
}

// vtl_set_rowcount(n): SET ROWCOUNT n, the count of rows the connection's next queries, UPDATE
// and DELETE statements take (0: all of them).
void SetRowCountFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_numeric_type(argv[0]) != SQLITE_INTEGER || sqlite3_value_int64(argv[0]) < 0)
        return FailFunction(
            context, ServerError(ErrorKind::Syntax,
                                 "The ROWCOUNT value must be a whole number not below 0.", 102));
    ConnectionOf(context).SetRowCount(sqlite3_value_int64(argv[0]));
    sqlite3_result_null(context);
}

// vtl_set_xact_abort(on): SET XACT_ABORT ON | OFF, whether a statement that fails in a
// transaction rolls the whole transaction back.
void SetXactAbortFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    ConnectionOf(context).SetXactAbort(sqlite3_value_int64(argv[0]) != 0);
    sqlite3_result_null(context);
}

// vtl_set_dateformat('order'): SET DATEFORMAT, the order in which the connection's next
// statements read a date written in numbers.
void SetDateFormatFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const std::string name = ArgumentText(argv[0]);
    const auto order = DateOrderNamed(name);
    if (!order)
        return FailFunction(context,
                            ServerError(ErrorKind::NotSupported,
                                        "not served by this personality: SET DATEFORMAT " + name));
    ConnectionOf(context).SetDateOrder(*order);
    sqlite3_result_null(context);
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_set_xact_abort", 1, false, SetXactAbortFunction},
    {"vtl_set_dateformat", 1, false, SetDateFormatFunction},
    {"vtl_exec", -1, false, ExecFunction},
    {"vtl_set_rowcount", 1, false, SetRowCountFunction},
    {"vtl_typed_literal", 3, true, TypedLiteralFunction},
};

} // namespace

void AttachMSSqlStatementFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
