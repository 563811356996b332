#include "platform/dbserver/case_functions.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/sql_functions.h"

#include <sqlite3.h>

namespace platform::dbserver {

namespace {

void UpperFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    ResultText(context, UpperCase1252(ArgumentText(argv[0])));
}

void LowerFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    ResultText(context, LowerCase1252(ArgumentText(argv[0])));
}

int NoCaseCollation(void*, int a_size, const void* a, int b_size, const void* b) {
    return CompareNoCase1252(
        std::string_view(static_cast<const char*>(a), static_cast<size_t>(a_size)),
        std::string_view(static_cast<const char*>(b), static_cast<size_t>(b_size)));
}

constexpr SqlFunction kFunctions[] = {
    {"upper", 1, true, UpperFunction},
    {"lower", 1, true, LowerFunction},
};

} // namespace

void AttachCaseFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
    if (sqlite3_create_collation_v2(connection.handle(), "NOCASE", SQLITE_UTF8, nullptr,
                                    NoCaseCollation, nullptr) != SQLITE_OK)
        connection.ThrowSqliteError();
}

} // namespace platform::dbserver
