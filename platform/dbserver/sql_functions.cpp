#include "platform/dbserver/sql_functions.h"

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"

#include <sqlite3.h>

namespace platform::dbserver {

void RegisterFunctions(ServerConnection& connection, std::span<const SqlFunction> functions) {
    for (const SqlFunction& f : functions) {
        const int flags =
            SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(connection.handle(), f.name, f.arguments, flags, &connection,
                                       f.body, nullptr, nullptr, nullptr) != SQLITE_OK)
            connection.ThrowSqliteError();
    }
}

ServerConnection& ConnectionOf(sqlite3_context* context) {
    return *static_cast<ServerConnection*>(sqlite3_user_data(context));
}

std::string ArgumentText(sqlite3_value* value) {
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_value_bytes(value)))
                : std::string();
}

void FailFunction(sqlite3_context* context, const ServerError& error) {
    ConnectionOf(context).NoteFunctionError(error);
    sqlite3_result_error(context, error.what(), -1);
}

void ResultText(sqlite3_context* context, const std::string& text) {
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace platform::dbserver
