#include "platform/dbserver/oracle_personality.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/oracle_catalogue.h"
#include "platform/dbserver/oracle_date_functions.h"
#include "platform/dbserver/oracle_number_functions.h"
#include "platform/dbserver/oracle_statement_functions.h"
#include "platform/dbserver/oracle_text_functions.h"
#include "platform/dbserver/oracle_translator.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/sql_tokenizer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <strings.h>
#include <vector>

namespace platform::dbserver {

namespace {

// The number of an error that Oracle has no number of its own for: the first of the numbers
// left to applications.
constexpr int kGenericNative = 20000;

constexpr const char* kDefaultVersion = "10.2.0.1.0";

// "ORA-00942: " and the message: every Oracle message begins with its number.
ServerError Ora(ErrorKind kind, int number, const std::string& message) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", number);
    return ServerError(kind, prefix + message, number);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string Upper(std::string_view name) {
    return UpperCase1252(name);
}

// "T.A, T.B" of a constraint message: the table and the first column, in upper case.
void SplitColumn(std::string_view message, std::string& table, std::string& column) {
    const size_t colon = message.find(": ");
    const std::string_view qualified =
        colon == std::string_view::npos ? std::string_view() : message.substr(colon + 2);
    const std::string_view first = qualified.substr(0, qualified.find(','));
    const size_t dot = first.find('.');
    table = Upper(first.substr(0, dot));
    column = dot == std::string_view::npos ? std::string() : Upper(first.substr(dot + 1));
}

ServerError FromConstraint(int extended_code, std::string_view message) {
    std::string table, column;
    SplitColumn(message, table, column);
    switch (extended_code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return Ora(ErrorKind::Integrity, 1, "unique constraint (PK_" + table + ") violated");
    case SQLITE_CONSTRAINT_UNIQUE:
        return Ora(ErrorKind::Integrity, 1, "unique constraint (" + table + ") violated");
    case SQLITE_CONSTRAINT_NOTNULL:
        return Ora(ErrorKind::Integrity, 1400,
                   "cannot insert NULL into (\"" + table + "\".\"" + column + "\")");
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        // SQLite does not say which side is missing; a parent key is the usual case.
        return Ora(ErrorKind::Integrity, 2291,
                   "integrity constraint violated - parent key not found");
    case SQLITE_CONSTRAINT_CHECK:
        return Ora(ErrorKind::Integrity, 2290, "check constraint violated");
    default:
        return Ora(ErrorKind::Integrity, 2290, "constraint violated: " + std::string(message));
    }
}

ServerError FromSqliteError(std::string_view message) {
    if (StartsWith(message, "no such table: ") || StartsWith(message, "no such view: "))
        return Ora(ErrorKind::NoObject, 942, "table or view does not exist");
    if (StartsWith(message, "no such column: "))
        return Ora(ErrorKind::Syntax, 904,
                   "\"" + Upper(message.substr(16)) + "\": invalid identifier");
    if (StartsWith(message, "no such function: "))
        return Ora(ErrorKind::Syntax, 904,
                   "\"" + Upper(message.substr(18)) + "\": invalid identifier");
    if (StartsWith(message, "near \"") || message == "incomplete input")
        return Ora(ErrorKind::Syntax, 900, "invalid SQL statement");
    if (message.find("values for") != std::string_view::npos ||
        message.find("values were supplied") != std::string_view::npos) {
        int values = 0, columns = 0;
        const std::string text(message);
        char table[256];
        if (std::sscanf(text.c_str(), "%d values for %d columns", &values, &columns) == 2 ||
            std::sscanf(text.c_str(), "table %255s has %d columns but %d values were supplied",
                        table, &columns, &values) == 3)
            return values < columns ? Ora(ErrorKind::Syntax, 947, "not enough values")
                                    : Ora(ErrorKind::Syntax, 913, "too many values");
    }
    if (message.find(" already exists") != std::string_view::npos)
        return Ora(ErrorKind::Syntax, 955, "name is already used by an existing object");
    if (message == "integer overflow")
        return Ora(ErrorKind::Overflow, 1426, "numeric overflow");
    return Ora(ErrorKind::Other, kGenericNative, std::string(message));
}

// A Data Source "folder/SERVICE" is the service's database in that folder, a plain "SERVICE"
// the one below the database root, a path to a file that file.
DatabaseLocation LocateService(const std::string& data_source) {
    std::error_code ec;
    const size_t slash = data_source.rfind('/');
    if (data_source.ends_with(".db") || std::filesystem::is_regular_file(data_source, ec))
        return LocateDatabase(data_source, std::string());
    if (slash == std::string::npos)
        return LocateDatabase(std::string(), data_source);
    return LocateDatabase(data_source.substr(0, slash), data_source.substr(slash + 1));
}

class Oracle : public Personality {
public:
    const char* name() const override { return "Oracle"; }

    std::string dbms_version() const override {
        const char* setting = std::getenv("VANTREL_ORACLE_VERSION");
        return setting && *setting ? setting : kDefaultVersion;
    }

    Translation Translate(std::string_view statement) const override {
        return TranslateWith(statement, std::string());
    }

    Translation TranslateFor(const ServerConnection& connection,
                             std::string_view statement) const override {
        return TranslateWith(statement, connection.login());
    }

    ServerError FromSqlite(int extended_code, std::string_view message) const override {
        switch (extended_code & 0xff) {
        case SQLITE_CONSTRAINT:
            return FromConstraint(extended_code, message);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Ora(ErrorKind::Busy, 54,
                       "resource busy and acquire with NOWAIT specified or timeout expired");
        case SQLITE_READONLY:
            return Ora(ErrorKind::Other, 16000, "database open for read-only access");
        case SQLITE_FULL:
            return Ora(ErrorKind::Other, 1653, "unable to extend table: the disk is full");
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Ora(ErrorKind::NoDatabase, 1034,
                       "ORACLE not available: the database file cannot be used: " +
                           std::string(message));
        case SQLITE_MISMATCH:
            return Ora(ErrorKind::Conversion, 1722, "invalid number");
        case SQLITE_TOOBIG:
            return Ora(ErrorKind::Overflow, 12899, "value too large for column");
        case SQLITE_ERROR:
            return FromSqliteError(message);
        default:
            return Ora(ErrorKind::Other, kGenericNative, std::string(message));
        }
    }

    ServerError Raise(Condition condition, const std::string& subject,
                      const std::string& detail) const override {
        switch (condition) {
        case Condition::LoginFailed:
            return Ora(ErrorKind::Login, 1017, "invalid username/password; logon denied");
        case Condition::ServerNotFound:
            return Ora(ErrorKind::NoDatabase, 12154,
                       "TNS:could not resolve the connect identifier specified");
        case Condition::DatabaseNotFound:
            return Ora(ErrorKind::NoDatabase, 12514,
                       "TNS:listener does not currently know of service requested in connect "
                       "descriptor");
        case Condition::NotADatabase:
            return Ora(ErrorKind::NoDatabase, 1034, "ORACLE not available");
        case Condition::ProcedureNotFound:
            return Ora(ErrorKind::NoObject, 6550,
                       "PLS-00201: identifier '" + Upper(subject) + "' must be declared");
        case Condition::ProcedureWithoutBody:
            return Ora(ErrorKind::NoObject, 6508,
                       "PL/SQL: could not find program unit being called: \"" + Upper(subject) +
                           "\"");
        case Condition::TooManyArguments:
        case Condition::MissingArgument:
            return Ora(ErrorKind::Syntax, 6550,
                       "PLS-00306: wrong number or types of arguments in call to '" +
                           Upper(subject) + "'");
        case Condition::MissingParameterValue:
            return Ora(ErrorKind::Syntax, 1008, "not all variables bound");
        case Condition::ParameterConversion:
            return Ora(ErrorKind::Conversion, 1722,
                       "invalid number (parameter " + subject + " as " + detail + ")");
        case Condition::ParameterOverflow:
            return Ora(ErrorKind::Overflow, 1438,
                       "value larger than specified precision allowed for this column "
                       "(parameter " +
                           subject + ")");
        case Condition::StringTruncated:
            return Ora(ErrorKind::Overflow, 12899,
                       "value too large for column (parameter " + subject + ")");
        case Condition::CommitWithoutTransaction:
        case Condition::RollbackWithoutTransaction:
            return ServerError(ErrorKind::Transaction, "No transaction is active.", kGenericNative);
        }
        return Ora(ErrorKind::Other, kGenericNative, subject);
    }

    void AssignNative(ServerError& error) const override {
        if (error.native() != 0)
            return;
        switch (error.kind()) {
        case ErrorKind::Conversion:
            error.set_native(1722);
            break;
        case ErrorKind::Overflow:
            error.set_native(1438);
            break;
        case ErrorKind::Syntax:
            error.set_native(900);
            break;
        case ErrorKind::NoObject:
            error.set_native(942);
            break;
        default:
            error.set_native(kGenericNative);
            break;
        }
    }

    // [owner.]object, the owner being the connected user; catalog is that user here.
    std::string LocalObjectName(std::string_view name, const std::string& catalog) const override {
        std::vector<std::string> parts{std::string()};
        try {
            for (const Token& token : Tokenize(name)) {
                if (token.kind == TokenKind::Space)
                    continue;
                if (token.Is("."))
                    parts.emplace_back();
                else if ((token.kind == TokenKind::Word || token.kind == TokenKind::QuotedName) &&
                         parts.back().empty())
                    parts.back() = NameOf(token);
                else
                    return std::string();
            }
        } catch (const ServerError&) {
            return std::string(); // an unclosed quote: no name
        }
        if (parts.size() > 2 || parts.back().empty())
            return std::string();
        if (parts.size() == 2 && strcasecmp(parts[0].c_str(), catalog.c_str()) != 0)
            return std::string();
        return parts.back();
    }

    // The service's database; the connection reports the user as its database, since each
    // user of an Oracle server is a schema of its own.
    DatabaseLocation Locate(const ConnectRequest& request) const override {
        DatabaseLocation location = LocateService(request.data_source);
        location.database = request.login;
        return location;
    }

    std::string SchemaOwner(const ServerConnection& connection) const override {
        return Upper(connection.login());
    }

    void Attach(ServerConnection& connection) const override {
        AttachOracleTextFunctions(connection);
        AttachOracleDateFunctions(connection);
        AttachOracleNumberFunctions(connection);
        AttachOracleStatementFunctions(connection);
        AttachOracleCatalogue(connection);
    }

private:
    Translation TranslateWith(std::string_view statement, const std::string& owner) const {
        try {
            return TranslateOracleStatement(statement, owner);
        } catch (ServerError& error) {
            AssignNative(error);
            throw;
        }
    }
};

} // namespace

const Personality& OraclePersonality() {
    static const Oracle personality;
    return personality;
}

} // namespace platform::dbserver
