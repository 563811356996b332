#pragma once
// What the personalities make of SQLite's failures: the server's answer to a failure that is no
// constraint and no statement error, and what they read out of SQLite's messages (the counts of
// an INSERT whose values do not match its columns, the table and column of a constraint). Pure
// functions; any thread.

#include "platform/dbserver/server_error.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::dbserver {

// A server's answer: the kind, native number and message of its error.
struct SqliteAnswer {
    ErrorKind kind;
    int native;
    const char* message;
};

// A server's answers to SQLite's result codes. SQLite's own message follows the message of
// unusable and of other.
struct SqliteAnswers {
    SqliteAnswer busy; // busy or locked
    SqliteAnswer read_only;
    SqliteAnswer full;
    SqliteAnswer unusable; // the file cannot be opened, is no database or is corrupt
    SqliteAnswer mismatch;
    SqliteAnswer too_big;
    SqliteAnswer other; // every other code
};

// The server's error for a failed SQLite call (extended result code and its message).
ServerError FromSqliteFailure(int extended_code, std::string_view message,
                              const SqliteAnswers& answers);

struct ValueCounts {
    int values;
    int columns;
};

// "2 values for 3 columns" or "table T has 3 columns but 2 values were supplied"; none for
// another message.
std::optional<ValueCounts> InsertCountMismatch(std::string_view message);
// "...: T.A, T.B": the table T and the first column A, as written (empty when the message names
// none; the column empty when the name has no dot).
void ConstraintColumn(std::string_view message, std::string& table, std::string& column);

} // namespace platform::dbserver
