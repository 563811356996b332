/*
 * Checks the argument of each TOP function by type first and range second, then hands the number
 * back as the function's result. A bad argument becomes a ServerError passed to FailFunction, and
 * AttachMSSqlTopFunctions registers both functions from one table.
 */
#include "platform/dbserver/mssql_top_functions.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <sqlite3.h>

namespace platform::dbserver {

namespace {

// The text in what goes straight before the full stop, so it brings its own colon and blank, or is
// empty.
ServerError InvalidTop(const char* what) {
    return ServerError(ErrorKind::Conversion,
                       std::string("A TOP or FETCH clause contains an invalid value") + what + ".",
                       1014);
}

// vtl_top_rows(n): the rows of TOP n.
void TopRowsFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    // Text that reads as a number counts as one: '10' is an integer here, while 'abc' and NULL
    // keep their types and fail below.
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return FailFunction(context, InvalidTop(""));
    const double value = sqlite3_value_double(argv[0]);
    // Tested before the fraction, so -1.5 fails with 1014 and not 1060.
    if (value < 0)
        return FailFunction(context, InvalidTop(""));
    // Decided by type, not value: 2.0 is refused like 2.5.
    if (type == SQLITE_FLOAT)
        return FailFunction(context, ServerError(ErrorKind::Conversion,
                                                 "The number of rows provided for a TOP or FETCH "
                                                 "clauses row count parameter must be an integer.",
                                                 1060));
    // Read again as an integer, since a double rounds counts above 2^53.
    sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
}

// vtl_top_percent(p): the percentage of TOP p PERCENT.
void TopPercentFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return FailFunction(context, InvalidTop(""));
    const double value = sqlite3_value_double(argv[0]);
    if (value < 0 || value > 100)
        return FailFunction(context, InvalidTop(": percent values must be between 0 and 100"));
    // An integer argument also comes back as a float, 10 as 10.0, so dividing the result keeps
    // fractions.
    sqlite3_result_double(context, value);
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_top_rows", 1, true, TopRowsFunction},
    {"vtl_top_percent", 1, true, TopPercentFunction},
};

} // namespace

void AttachMSSqlTopFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
