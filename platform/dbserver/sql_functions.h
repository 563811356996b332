#pragma once
// The server's SQL functions on a connection: registering them and what their bodies share (the
// connection a call runs for, arguments as texts or values, running the procedure a call names,
// failing a call with the server's error and its native number). Registered per connection; a
// body runs on the connection's thread.

#include "platform/dbserver/sql_value.h"

#include <span>
#include <string>

struct sqlite3_context;
struct sqlite3_value;

namespace platform::dbserver {

class StatementCache;

class ServerConnection;
class ServerError;

using SqlFunctionBody = void (*)(sqlite3_context* context, int argc, sqlite3_value** argv);

struct SqlFunction {
    const char* name;
    int arguments; // -1: any number
    bool deterministic;
    SqlFunctionBody body;
};

// Registers each function with the connection as its user data; throws ServerError.
void RegisterFunctions(ServerConnection& connection, std::span<const SqlFunction> functions);

ServerConnection& ConnectionOf(sqlite3_context* context);
// The value as UTF-8 text; NULL gives the empty text.
std::string ArgumentText(sqlite3_value* value);
// Whether any of the argc arguments is NULL (most functions then answer NULL).
bool AnyNull(int argc, sqlite3_value** argv);
// The value as the server holds it: a text in UTF-8, a byte string as its bytes.
SqlValue ArgumentValue(sqlite3_value* value);
// Runs the procedure that the first of the argc arguments names, with the others as its values
// by position; the procedure's return value. Throws ServerError, also for a call without a name.
int CallNamedProcedure(sqlite3_context* context, int argc, sqlite3_value** argv);
// Fails the call: the statement fails with this error (with its text only where the function was
// registered without a connection).
void FailFunction(sqlite3_context* context, const ServerError& error);
// For a step of a statement the function runs itself: false for a row or the end (SQLITE_ROW,
// SQLITE_DONE); for any other code the call fails with the server's error for the database's
// reason (the connection's last failure) and the answer is true.
bool FailedStep(sqlite3_context* context, int rc);
// Runs the statement (kept prepared on the connection) with the value as ?1 and the number as ?2,
// once: as FailedStep of its step, or of its preparation when it cannot be prepared.
bool FailedNameAndNumberStep(sqlite3_context* context, StatementCache& statements, const char* sql,
                             sqlite3_value* name, long long number);
// Sets a UTF-8 text as the call's result.
void ResultText(sqlite3_context* context, const std::string& text);

} // namespace platform::dbserver
