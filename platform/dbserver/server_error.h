#pragma once
// The error a database server answers with: its kind (which the data-access layer turns into an
// OLE DB result code), the server's native error number and a message that never holds a
// password, a connect string or a parameter value.

#include <stdexcept>
#include <string>

namespace platform::dbserver {

enum class ErrorKind {
    Syntax,       // the statement cannot be parsed, or names something unknown
    NoObject,     // a table, view or procedure that does not exist
    Integrity,    // a key, NULL, foreign-key or check constraint
    Conversion,   // a value that does not convert to the type asked for
    Overflow,     // a value out of the range of its type
    Login,        // unknown login or wrong password
    NoDatabase,   // the server or the database cannot be reached
    Busy,         // a lock that was not granted in time
    NotSupported, // a construct or a provider that this server does not handle
    Transaction,  // commit or rollback without a transaction
    Other,
};

class ServerError : public std::runtime_error {
public:
    // native 0 means "not assigned yet": the personality assigns its number for the kind.
    ServerError(ErrorKind kind, const std::string& message, int native = 0);

    ErrorKind kind() const { return m_kind; }
    int native() const { return m_native; }
    void set_native(int native) { m_native = native; }
    // The five-character SQLSTATE of the kind ("23000" for integrity, "42000" for syntax, ...).
    const char* sql_state() const;

private:
    ErrorKind m_kind;
    int m_native;
};

} // namespace platform::dbserver
