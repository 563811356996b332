#include "platform/dbserver/mssql_personality.h"

#include "platform/dbserver/mssql_catalogue.h"
#include "platform/dbserver/mssql_convert_function.h"
#include "platform/dbserver/mssql_date_functions.h"
#include "platform/dbserver/mssql_operator_functions.h"
#include "platform/dbserver/mssql_statement_functions.h"
#include "platform/dbserver/mssql_text_functions.h"
#include "platform/dbserver/mssql_translator.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/sql_tokenizer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <strings.h>
#include <vector>

namespace platform::dbserver {

namespace {

// The number of an error that MS SQL Server has no number of its own for.
constexpr int kGenericNative = 50000;

// The server version reported without a setting: SQL Server 2005.
constexpr const char* kDefaultVersion = "09.00.0000";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The text after a prefix such as "no such table: ", up to the end.
std::string After(std::string_view text, std::string_view prefix) {
    return std::string(text.substr(prefix.size()));
}

// "T.A" of a constraint message: the table and the column.
void SplitColumn(const std::string& qualified, std::string& table, std::string& column) {
    const size_t comma = qualified.find(',');
    const std::string first = qualified.substr(0, comma);
    const size_t dot = first.find('.');
    table = dot == std::string::npos ? first : first.substr(0, dot);
    column = dot == std::string::npos ? std::string() : first.substr(dot + 1);
}

// An INSERT whose VALUES do not match its columns.
std::optional<ServerError> FromCountMismatch(std::string_view message) {
    const std::string text(message);
    int values = 0, columns = 0;
    char table[256];
    if (std::sscanf(text.c_str(), "%d values for %d columns", &values, &columns) != 2 &&
        std::sscanf(text.c_str(), "table %255s has %d columns but %d values were supplied", table,
                    &columns, &values) != 3)
        return std::nullopt;
    if (values < columns)
        return ServerError(ErrorKind::Syntax,
                           "There are more columns in the INSERT statement than values "
                           "specified in the VALUES clause.",
                           109);
    return ServerError(ErrorKind::Syntax,
                       "There are fewer columns in the INSERT statement than values specified "
                       "in the VALUES clause.",
                       110);
}

ServerError FromSqliteError(std::string_view message) {
    if (StartsWith(message, "no such table: "))
        return ServerError(ErrorKind::NoObject,
                           "Invalid object name '" + After(message, "no such table: ") + "'.", 208);
    if (StartsWith(message, "no such column: "))
        return ServerError(ErrorKind::Syntax,
                           "Invalid column name '" + After(message, "no such column: ") + "'.",
                           207);
    if (StartsWith(message, "no such function: "))
        return ServerError(ErrorKind::Syntax,
                           "'" + After(message, "no such function: ") +
                               "' is not a recognized built-in function name.",
                           195);
    if (StartsWith(message, "near \"")) {
        const size_t close = message.find("\": syntax error");
        std::string near(message.substr(6, close == std::string_view::npos ? 0 : close - 6));
        // A literal is not repeated: it may hold a secret.
        if (!near.empty() && near[0] == '\'')
            near = "a string literal";
        else
            near = "'" + near + "'";
        return ServerError(ErrorKind::Syntax, "Incorrect syntax near " + near + ".", 102);
    }
    if (const auto error = FromCountMismatch(message))
        return *error;
    if (message == "incomplete input")
        return ServerError(ErrorKind::Syntax, "Incorrect syntax near the end of the statement.",
                           102);
    const size_t exists = message.find(" already exists");
    if (exists != std::string_view::npos &&
        (StartsWith(message, "table ") || StartsWith(message, "view ") ||
         StartsWith(message, "index ") || StartsWith(message, "trigger "))) {
        const size_t space = message.find(' ');
        return ServerError(ErrorKind::Syntax,
                           "There is already an object named '" +
                               std::string(message.substr(space + 1, exists - space - 1)) +
                               "' in the database.",
                           2714);
    }
    return ServerError(ErrorKind::Other, std::string(message), kGenericNative);
}

ServerError FromConstraint(int extended_code, std::string_view message) {
    std::string table, column;
    const size_t colon = message.find(": ");
    if (colon != std::string_view::npos)
        SplitColumn(std::string(message.substr(colon + 2)), table, column);
    switch (extended_code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return ServerError(ErrorKind::Integrity,
                           "Violation of PRIMARY KEY constraint 'PK_" + table +
                               "'. Cannot insert duplicate key in object 'dbo." + table + "'.",
                           2627);
    case SQLITE_CONSTRAINT_UNIQUE:
        return ServerError(ErrorKind::Integrity,
                           "Cannot insert duplicate key row in object 'dbo." + table +
                               "' with unique index.",
                           2601);
    case SQLITE_CONSTRAINT_NOTNULL:
        return ServerError(ErrorKind::Integrity,
                           "Cannot insert the value NULL into column '" + column + "', table '" +
                               table + "'; column does not allow nulls.",
                           515);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return ServerError(ErrorKind::Integrity,
                           "The statement conflicted with a FOREIGN KEY constraint.", 547);
    default:
        return ServerError(ErrorKind::Integrity,
                           "The statement conflicted with a constraint: " + std::string(message),
                           547);
    }
}

class MSSql : public Personality {
public:
    const char* name() const override { return "MS SQL"; }

    std::string dbms_version() const override {
        const char* setting = std::getenv("VANTREL_MSSQL_VERSION");
        return setting && *setting ? setting : kDefaultVersion;
    }

    Translation Translate(std::string_view statement) const override {
        try {
            return TranslateMSSqlStatement(statement);
        } catch (ServerError& error) {
            AssignNative(error);
            throw;
        }
    }

    ServerError FromSqlite(int extended_code, std::string_view message) const override {
        switch (extended_code & 0xff) {
        case SQLITE_CONSTRAINT:
            return FromConstraint(extended_code, message);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ServerError(ErrorKind::Busy, "Lock request time out period exceeded.", 1222);
        case SQLITE_READONLY:
            return ServerError(ErrorKind::Other,
                               "Failed to update the database because it is read-only.", 3906);
        case SQLITE_FULL:
            return ServerError(ErrorKind::Other,
                               "Could not allocate space: the disk of the database is full.", 1105);
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return ServerError(ErrorKind::NoDatabase,
                               "The database file cannot be used: " + std::string(message), 4060);
        case SQLITE_MISMATCH:
            return ServerError(ErrorKind::Conversion, "Error converting data type.", 8114);
        case SQLITE_TOOBIG:
            return ServerError(ErrorKind::Overflow, "String or binary data would be truncated.",
                               8152);
        case SQLITE_ERROR:
            return FromSqliteError(message);
        default:
            return ServerError(ErrorKind::Other, std::string(message), kGenericNative);
        }
    }

    ServerError Raise(Condition condition, const std::string& subject,
                      const std::string& detail) const override {
        switch (condition) {
        case Condition::LoginFailed:
            return ServerError(ErrorKind::Login, "Login failed for user '" + subject + "'.", 18456);
        case Condition::ServerNotFound:
            return ServerError(ErrorKind::NoDatabase,
                               "The server '" + subject + "' does not exist or access is denied.",
                               17);
        case Condition::DatabaseNotFound:
            return ServerError(ErrorKind::NoDatabase,
                               "Cannot open database \"" + subject +
                                   "\" requested by the login. The login failed.",
                               4060);
        case Condition::NotADatabase:
            return ServerError(ErrorKind::NoDatabase,
                               "Cannot open database \"" + subject +
                                   "\": it is no database of this server.",
                               4060);
        case Condition::ProcedureNotFound:
            return ServerError(ErrorKind::NoObject,
                               "Could not find stored procedure '" + subject + "'.", 2812);
        case Condition::ProcedureWithoutBody:
            return ServerError(ErrorKind::NoObject,
                               "The stored procedure '" + subject +
                                   "' is declared in the database, but this server has no "
                                   "implementation of it.",
                               2812);
        case Condition::TooManyArguments:
            return ServerError(
                ErrorKind::Syntax,
                "Procedure or function " + subject + " has too many arguments specified.", 8144);
        case Condition::MissingArgument:
            return ServerError(ErrorKind::Syntax,
                               "Procedure or function '" + subject + "' expects parameter '" +
                                   detail + "', which was not supplied.",
                               201);
        case Condition::MissingParameterValue:
            return ServerError(ErrorKind::Syntax,
                               "No value given for one or more required parameters.", 8178);
        case Condition::ParameterConversion:
            return ServerError(
                ErrorKind::Conversion,
                "Error converting the value of parameter " + subject + " to " + detail + ".", 8114);
        case Condition::ParameterOverflow:
            return ServerError(ErrorKind::Overflow,
                               "Arithmetic overflow error converting the value of parameter " +
                                   subject + " to " + detail + ".",
                               8115);
        case Condition::StringTruncated:
            return ServerError(
                ErrorKind::Overflow,
                "String or binary data would be truncated (parameter " + subject + ").", 8152);
        case Condition::CommitWithoutTransaction:
            return ServerError(ErrorKind::Transaction,
                               "The COMMIT TRANSACTION request has no corresponding BEGIN "
                               "TRANSACTION.",
                               3902);
        case Condition::RollbackWithoutTransaction:
            return ServerError(ErrorKind::Transaction,
                               "The ROLLBACK TRANSACTION request has no corresponding BEGIN "
                               "TRANSACTION.",
                               3903);
        }
        return ServerError(ErrorKind::Other, subject, kGenericNative);
    }

    void AssignNative(ServerError& error) const override {
        if (error.native() != 0)
            return;
        switch (error.kind()) {
        case ErrorKind::Conversion:
            error.set_native(8114);
            break;
        case ErrorKind::Overflow:
            error.set_native(8115);
            break;
        case ErrorKind::Syntax:
            error.set_native(102);
            break;
        default:
            error.set_native(kGenericNative);
            break;
        }
    }

    std::string LocalObjectName(std::string_view name, const std::string& catalog) const override {
        std::vector<std::string> parts{std::string()};
        try {
            for (const Token& token : Tokenize(name)) {
                if (token.kind == TokenKind::Space)
                    continue;
                if (token.Is("."))
                    parts.emplace_back();
                else if (token.IsName() && parts.back().empty())
                    parts.back() = NameOf(token);
                else
                    return std::string();
            }
        } catch (const ServerError&) {
            return std::string(); // an unclosed bracket: no name
        }
        const size_t n = parts.size();
        if (n > 4 || parts.back().empty())
            return std::string();
        const bool owner_ok =
            n < 2 || parts[n - 2].empty() || strcasecmp(parts[n - 2].c_str(), "dbo") == 0;
        const bool database_ok =
            n < 3 || parts[n - 3].empty() || strcasecmp(parts[n - 3].c_str(), catalog.c_str()) == 0;
        const bool server_ok = n < 4 || parts[0].empty();
        return owner_ok && database_ok && server_ok ? parts.back() : std::string();
    }

    // The catalog's database in the server's folder; without a catalog the file that the Data
    // Source names, or the server's "master".
    DatabaseLocation Locate(const ConnectRequest& request) const override {
        DatabaseLocation location = LocateDatabase(request.data_source, request.catalog);
        location.database = !request.catalog.empty() ? request.catalog
                            : location.folder.empty()
                                ? std::filesystem::path(location.file).stem().string()
                                : std::string("master");
        return location;
    }

    std::string SchemaOwner(const ServerConnection&) const override { return "dbo"; }

    void Attach(ServerConnection& connection) const override {
        AttachMSSqlTextFunctions(connection);
        AttachMSSqlDateFunctions(connection);
        AttachMSSqlConvertFunction(connection);
        AttachMSSqlOperatorFunctions(connection);
        AttachMSSqlStatementFunctions(connection);
        AttachMSSqlCatalogue(connection);
    }
};

} // namespace

const Personality& MSSqlPersonality() {
    static const MSSql personality;
    return personality;
}

} // namespace platform::dbserver
