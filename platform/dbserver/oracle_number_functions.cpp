#include "platform/dbserver/oracle_number_functions.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <cmath>
#include <sqlite3.h>

namespace platform::dbserver {

namespace {

// Both values as numbers; false (and the call failed or NULL) otherwise.
bool Numbers(sqlite3_context* context, sqlite3_value** argv) {
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return false;
        }
        const int type = sqlite3_value_numeric_type(argv[i]);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
            FailFunction(context,
                         ServerError(ErrorKind::Conversion, "ORA-01722: invalid number", 1722));
            return false;
        }
    }
    return true;
}

void ModFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (!Numbers(context, argv))
        return;
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 m = sqlite3_value_int64(argv[0]), n = sqlite3_value_int64(argv[1]);
        // n = -1 would overflow for the smallest m; its remainder is 0 anyway.
        return sqlite3_result_int64(context, n == 0 ? m : n == -1 ? 0 : m % n);
    }
    const double m = sqlite3_value_double(argv[0]), n = sqlite3_value_double(argv[1]);
    sqlite3_result_double(context, n == 0 ? m : std::fmod(m, n));
}

void BitandFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (!Numbers(context, argv))
        return;
    sqlite3_result_int64(context, sqlite3_value_int64(argv[0]) & sqlite3_value_int64(argv[1]));
}

constexpr SqlFunction kFunctions[] = {
    {"mod", 2, true, ModFunction},
    {"bitand", 2, true, BitandFunction},
};

} // namespace

void AttachOracleNumberFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
