/*
 * Binds C++ function bodies to a SQLite connection and gives them their common helpers.
 * RegisterFunctions stores the connection's address as user data and ConnectionOf reads it back
 * during a call. The failure helpers use it to note the full ServerError on the connection,
 * because SQLite itself is given only the message text. A body that runs a statement of its own
 * hands the step's code to FailedStep and stops when that answers true.
 */
#include "platform/dbserver/sql_functions.h"

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>
#include <vector>

namespace platform::dbserver {

void RegisterFunctions(ServerConnection& connection, std::span<const SqlFunction> functions) {
    for (const SqlFunction& f : functions) {
        // SQLITE_DETERMINISTIC lets SQLite reuse one answer for equal arguments within a
        // statement, so a function whose answer can change between calls must leave the flag
        // unset.
        const int flags =
            SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(connection.handle(), f.name, f.arguments, flags, &connection,
                                       f.body, nullptr, nullptr, nullptr) != SQLITE_OK)
            connection.ThrowSqliteError();
    }
}

// Only for functions registered with a connection as user data: the pointer is dereferenced
// unchecked, which is why FailFunction tests it first.
ServerConnection& ConnectionOf(sqlite3_context* context) {
    return *static_cast<ServerConnection*>(sqlite3_user_data(context));
}

std::string ArgumentText(sqlite3_value* value) {
    const unsigned char* text = sqlite3_value_text(value);
    // The text is fetched before its length, since fetching may convert the value and the byte
    // count must be that of the converted text.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_value_bytes(value)))
                : std::string();
}

bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

SqlValue ArgumentValue(sqlite3_value* value) {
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

int CallNamedProcedure(sqlite3_context* context, int argc, sqlite3_value** argv) {
    ServerConnection& connection = ConnectionOf(context);
    if (argc < 1) {
        ServerError error(ErrorKind::Syntax, "A procedure call names no procedure.");
        connection.personality().AssignNative(error);
        throw error;
    }
    // The first argument is the name, so a call with ('p', 5, NULL) passes two values, the NULL as
    // a default SqlValue.
    const ProcedureDeclaration declaration = connection.FindProcedure(ArgumentText(argv[0]));
    std::vector<SqlValue> values;
    for (int i = 1; i < argc; ++i)
        values.push_back(ArgumentValue(argv[i]));
    return connection.CallProcedure(declaration, values);
}

void FailFunction(sqlite3_context* context, const ServerError& error) {
    // A function registered without a connection (for every connection of the process) fails
    // with the error's text only.
    if (sqlite3_user_data(context) != nullptr)
        ConnectionOf(context).NoteFunctionError(error);
    // SQLite copies the message, so the error may be a temporary; -1 makes it read up to the NUL.
    sqlite3_result_error(context, error.what(), -1);
}

bool FailedStep(sqlite3_context* context, int rc) {
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return false;
    ServerConnection& connection = ConnectionOf(context);
    sqlite3* db = connection.handle();
    // Code and message are read before anything else uses the connection, as a further SQLite call
    // could replace them.
    FailFunction(context, connection.personality().FromSqlite(sqlite3_extended_errcode(db),
                                                              sqlite3_errmsg(db)));
    return true;
}

void ResultText(sqlite3_context* context, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the text may be gone once the caller
    // returns.
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool FailedNameAndNumberStep(sqlite3_context* context, StatementCache& statements, const char* sql,
                             sqlite3_value* name, long long number) {
    const StatementCache::Lease lease(statements, sql);
    // Without a statement, rc keeps the code of the failed preparation and goes to FailedStep like
    // that of a step.
    int rc = lease.rc();
    if (lease.stmt()) {
        sqlite3_bind_value(lease.stmt(), 1, name);
        sqlite3_bind_int64(lease.stmt(), 2, number);
        rc = sqlite3_step(lease.stmt());
    }
    return FailedStep(context, rc);
}

} // namespace platform::dbserver
