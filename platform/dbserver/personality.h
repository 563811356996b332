#pragma once
// A database server's personality: what MS SQL Server or Oracle would do with the statements,
// names and errors of the system, done over SQLite. The provider of a connect string picks it.
// Personalities are process-wide constants without state; any thread.

#include "platform/dbserver/database_location.h"
#include "platform/dbserver/server_error.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::dbserver {

class ServerConnection;
struct ConnectRequest;

// A view that a statement text creates, with the text it was created with, or drops (empty text).
struct ViewTextChange {
    std::string view;
    std::string text;
};

// A statement that begins or ends a transaction, which the connection runs itself, so that the
// levels that the client's BeginTrans and statement texts open are one count, as on the server.
enum class TransactionStep {
    None,
    Begin,       // one level deeper (BEGIN TRANSACTION)
    Commit,      // one level up, committed at the outermost; refused without a transaction
    Rollback,    // every level undone; refused without a transaction
    CommitAll,   // every level committed; nothing to do without a transaction
    RollbackAll, // every level undone; nothing to do without a transaction
};

// A statement text in SQLite's terms: the statements to run and, to keep once they ran, the
// creation texts of the views they create or drop, in their order; or a transaction step alone.
struct Translation {
    std::string sql;
    std::vector<ViewTextChange> view_texts;
    TransactionStep transaction = TransactionStep::None;
};

// The server's answers that are not SQLite errors; each personality words and numbers them.
enum class Condition {
    LoginFailed,           // subject: the login
    ServerNotFound,        // subject: the server (Data Source)
    DatabaseNotFound,      // subject: the catalog
    NotADatabase,          // subject: the catalog; the file is no database of this server
    ProcedureNotFound,     // subject: the procedure
    ProcedureWithoutBody,  // subject: the procedure, declared but not built into this server
    TooManyArguments,      // subject: the procedure
    MissingArgument,       // subject: the procedure, detail: the parameter
    MissingParameterValue, // a ? marker or an input parameter without a value
    ParameterConversion,   // subject: the parameter, detail: the type it should have
    ParameterOverflow,     // subject: the parameter, detail: the type it should have
    StringTruncated,       // subject: the parameter
    CommitWithoutTransaction,
    RollbackWithoutTransaction,
};

class Personality {
public:
    virtual ~Personality() = default;

    // "MS SQL" or "Oracle".
    virtual const char* name() const = 0;
    // The server version that the connection property "DBMS Version" reports: the setting of the
    // personality, read when asked (see the personality's header).
    virtual std::string dbms_version() const = 0;
    // A statement text in this server's dialect in SQLite's terms; throws ServerError.
    virtual Translation Translate(std::string_view statement) const = 0;
    // The same for a statement that a connection runs: names may depend on who is connected,
    // and comparisons on the columns' types and on the kinds of the values bound to the markers
    // (MarkerKinds of comparison_types.h).
    virtual Translation TranslateFor(const ServerConnection&, std::string_view statement,
                                     std::string_view marker_kinds = {}) const {
        (void)marker_kinds;
        return Translate(statement);
    }
    // The database file of a connect request, with the name that the connection reports as its
    // database (DefaultDatabase), which is the database part that LocalObjectName accepts.
    // Throws ServerError for a name that is a path.
    virtual DatabaseLocation Locate(const ConnectRequest& request) const = 0;
    // The owner of the objects of the connected database, as the server reports it.
    virtual std::string SchemaOwner(const ServerConnection& connection) const = 0;
    // The server's error for a failed SQLite call (extended result code and its message).
    virtual ServerError FromSqlite(int extended_code, std::string_view message) const = 0;
    // The server's error for a condition.
    virtual ServerError Raise(Condition condition, const std::string& subject,
                              const std::string& detail = std::string()) const = 0;
    // Gives an error raised without a native number the server's number for its kind.
    virtual void AssignNative(ServerError& error) const = 0;
    // The object part of a name as this server writes it, when the name is one of the connected
    // database; empty for a name of another database or owner, or no name at all.
    virtual std::string LocalObjectName(std::string_view name,
                                        const std::string& catalog) const = 0;
    // Sets up a newly opened connection: the server's functions, collations and catalogue.
    virtual void Attach(ServerConnection& connection) const = 0;
    // True when the server holds an empty text as NULL (Oracle): an empty text bound to a
    // statement or passed to a procedure is NULL.
    virtual bool empty_text_is_null() const { return false; }
};

// The native numbers that a server gives the errors raised without one, by kind; other for the
// remaining kinds.
struct NativeNumbers {
    int conversion;
    int overflow;
    int syntax;
    int no_object;
    int other;
};

// Gives an error raised without a native number the number for its kind (Personality::AssignNative
// of each server).
void AssignNativeNumber(ServerError& error, const NativeNumbers& numbers);

// The personality of an OLE DB provider name (a version suffix such as ".1" is ignored, case
// too). Throws ServerError (not supported) for a provider that this server cannot serve.
const Personality& PersonalityOf(std::string_view provider);

} // namespace platform::dbserver
