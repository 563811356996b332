#pragma once
// The server's SQL functions on a connection: registering them and what their bodies share (the
// connection a call runs for, arguments as texts, failing a call with the server's error and its
// native number). Registered per connection; a body runs on the connection's thread.

#include <span>
#include <string>

struct sqlite3_context;
struct sqlite3_value;

namespace platform::dbserver {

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
// Fails the call: the statement fails with this error.
void FailFunction(sqlite3_context* context, const ServerError& error);
// Sets a UTF-8 text as the call's result.
void ResultText(sqlite3_context* context, const std::string& text);

} // namespace platform::dbserver
