#include "platform/dbserver/case_functions.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <sqlite3.h>
#include <string>
#include <string_view>

namespace platform::dbserver {

namespace {

// The argument's text (as SQLite holds it, not copied) changed by the case mapping.
void CaseFunction(sqlite3_context* context, sqlite3_value* argument,
                  std::string (*map)(std::string_view)) {
    if (sqlite3_value_type(argument) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argument));
    const auto bytes = static_cast<size_t>(sqlite3_value_bytes(argument));
    ResultText(context, map(text ? std::string_view(text, bytes) : std::string_view()));
}

void UpperFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    CaseFunction(context, argv[0], UpperCase1252);
}

void LowerFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    CaseFunction(context, argv[0], LowerCase1252);
}

int NoCaseCollation(void*, int a_size, const void* a, int b_size, const void* b) {
    return CompareNoCase1252(
        std::string_view(static_cast<const char*>(a), static_cast<size_t>(a_size)),
        std::string_view(static_cast<const char*>(b), static_cast<size_t>(b_size)));
}

int Attach(sqlite3* db) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function_v2(db, "upper", 1, kFlags, nullptr, UpperFunction, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "lower", 1, kFlags, nullptr, LowerFunction, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, NoCaseCollation,
                                         nullptr);
    return rc;
}

} // namespace

void AttachCaseFunctions(ServerConnection& connection) {
    if (Attach(connection.handle()) != SQLITE_OK)
        connection.ThrowSqliteError();
}

void AttachCaseFunctions(sqlite3* db) {
    if (Attach(db) != SQLITE_OK)
        throw ServerError(ErrorKind::Other, std::string("The case functions cannot be attached: ") +
                                                sqlite3_errmsg(db));
}

} // namespace platform::dbserver
