/*
 * Makes a SQLite database answer as an Oracle server. A connection's file is located from its Data
 * Source, Attach gives it the Oracle functions and catalogue, and TranslateFor turns its
 * statements into what SQLite can run. Errors come back in two ways: SQLite's failures are sorted
 * by result code and, where the code says too little, by message text, while conditions met by the
 * program go through Raise and errors of the translator through AssignNative. Where no Oracle
 * number fits, 20000 is used.
 */
#include "platform/dbserver/oracle_personality.h"

#include "platform/dbserver/checked_math.h"
#include "platform/dbserver/column_fit.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/exact_arithmetic.h"
#include "platform/dbserver/oracle_calendar_functions.h"
#include "platform/dbserver/oracle_cast_function.h"
#include "platform/dbserver/oracle_catalogue.h"
#include "platform/dbserver/oracle_conversion_functions.h"
#include "platform/dbserver/oracle_date_functions.h"
#include "platform/dbserver/oracle_names.h"
#include "platform/dbserver/oracle_number_functions.h"
#include "platform/dbserver/oracle_sequence_functions.h"
#include "platform/dbserver/oracle_statement_functions.h"
#include "platform/dbserver/oracle_text_functions.h"
#include "platform/dbserver/oracle_translator.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/single_row.h"
#include "platform/dbserver/sql_tokenizer.h"
#include "platform/dbserver/sqlite_messages.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <strings.h>
#include <vector>

namespace platform::dbserver {

namespace {

// The number of an error that Oracle has no number of its own for: the first of the numbers
// left to applications.
constexpr int kGenericNative = 20000;

// Reported when VANTREL_ORACLE_VERSION is unset or empty.
constexpr const char* kDefaultVersion = "10.2.0.1.0";

// "ORA-00942: " and the message: every Oracle message begins with its number.
ServerError Ora(ErrorKind kind, int number, const std::string& message) {
    // Holds "ORA-", up to nine digits, the colon, the blank and the terminating zero. Shorter
    // numbers are padded to five digits, so 942 gives "ORA-00942: ".
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", number);
    return ServerError(kind, prefix + message, number);
}

std::string Upper(std::string_view name) {
    return UpperCase1252(name);
}

// The extended code tells the kind of constraint, the message only the table and column. SQLite's
// message does not give the name of a key, so the name in the Oracle text is made from the table:
// PK_ and the table for a primary key, the table alone for another unique constraint.
ServerError FromConstraint(int extended_code, std::string_view message) {
    std::string table, column;
    ConstraintColumn(message, table, column);
    table = OracleNameOfStored(table);
    column = OracleNameOfStored(column);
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
    // Values that do not fit their column also arrive as failed CHECK constraints. The message
    // tells them apart, and they get the number Oracle has for such a value; only a CHECK that is
    // none of these falls out of the inner switch to 2290.
    case SQLITE_CONSTRAINT_CHECK:
        switch (FitFailureOf(message)) {
        case FitFailure::Text:
            return Ora(ErrorKind::Overflow, 12899, "value too large for column");
        case FitFailure::Number:
        case FitFailure::Integer:
            return Ora(ErrorKind::Overflow, 1438,
                       "value larger than specified precision allowed for this column");
        case FitFailure::Float:
            return Ora(ErrorKind::Overflow, 1426, "numeric overflow");
        case FitFailure::Inexact:
            return OracleDigitsLost();
        case FitFailure::NotANumber:
            return Ora(ErrorKind::Conversion, 1722, "invalid number");
        case FitFailure::None:
            break;
        }
        return Ora(ErrorKind::Integrity, 2290, "check constraint violated");
    default:
        return Ora(ErrorKind::Integrity, 2290, "constraint violated: " + std::string(message));
    }
}

// SQLite reports all of these under the one code SQLITE_ERROR, so its English message is all there
// is to go by. The tests depend on that exact wording, and the first one that matches decides.
ServerError FromSqliteError(std::string_view message) {
    if (message.starts_with("no such table: ") || message.starts_with("no such view: "))
        return Ora(ErrorKind::NoObject, 942, "table or view does not exist");
    // The 16 is the length of the prefix, so that only the column's name is left; the 18 for
    // functions below is the same. A changed prefix needs its number changed with it.
    if (message.starts_with("no such column: "))
        return Ora(ErrorKind::Syntax, 904,
                   "\"" + OracleNameOfStored(message.substr(16)) + "\": invalid identifier");
    if (message.starts_with("no such function: "))
        return Ora(ErrorKind::Syntax, 904,
                   "\"" + Upper(message.substr(18)) + "\": invalid identifier");
    if (message.starts_with("near \"") || message == "incomplete input")
        return Ora(ErrorKind::Syntax, 900, "invalid SQL statement");
    // Two values for three columns give 947, three values for two columns 913.
    if (const std::optional<ValueCounts> counts = InsertCountMismatch(message))
        return counts->values < counts->columns ? Ora(ErrorKind::Syntax, 947, "not enough values")
                                                : Ora(ErrorKind::Syntax, 913, "too many values");
    // Searched for anywhere in the message, since SQLite puts the kind and name of the object
    // before these words.
    if (message.find(" already exists") != std::string_view::npos)
        return Ora(ErrorKind::Syntax, 955, "name is already used by an existing object");
    if (message == "Cannot add a NOT NULL column with default value NULL")
        return Ora(ErrorKind::Integrity, 1758,
                   "table must be empty to add mandatory (NOT NULL) column");
    if (message.starts_with("duplicate column name: "))
        return Ora(ErrorKind::Syntax, 957, "duplicate column name");
    // The database file keeps names beginning with sqlite_ for itself.
    if (message.starts_with("object name reserved for internal use: "))
        return Ora(ErrorKind::Syntax, 903, "invalid table name");
    if (message == "integer overflow")
        return Ora(ErrorKind::Overflow, 1426, "numeric overflow");
    // An unknown message keeps SQLite's own text, so that the cause is not lost.
    return Ora(ErrorKind::Other, kGenericNative, std::string(message));
}

// A Data Source "folder/SERVICE" is the service's database in that folder, a plain "SERVICE"
// the one below the database root, a path to a file that file.
DatabaseLocation LocateService(const std::string& data_source) {
    // With an error code the file test below gives false for a path that cannot be examined, where
    // the other overload would throw.
    std::error_code ec;
    const size_t slash = data_source.rfind('/');
    // Has to come before the split at the slash: "data/app.db" would otherwise be read as the
    // service "app.db" in the folder "data". The ending .db is enough by itself, whether or not
    // the file exists.
    if (data_source.ends_with(".db") || std::filesystem::is_regular_file(data_source, ec))
        return LocateDatabase(data_source, std::string());
    if (slash == std::string::npos)
        return LocateDatabase(std::string(), data_source);
    // "data/SALES" is split into the folder "data" and the service "SALES"; the last slash counts,
    // so the folder may itself have several levels.
    return LocateDatabase(data_source.substr(0, slash), data_source.substr(slash + 1));
}

// For failures other than SQLITE_CONSTRAINT and SQLITE_ERROR. The entries go by position, so their
// order has to follow the declaration of SqliteAnswers. The texts do not pass through Ora and
// therefore carry their number themselves.
constexpr SqliteAnswers kSqliteAnswers{
    {ErrorKind::Busy, 54,
     "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
    {ErrorKind::Other, 16000, "ORA-16000: database open for read-only access"},
    {ErrorKind::Other, 1653, "ORA-01653: unable to extend table: the disk is full"},
    {ErrorKind::NoDatabase, 1034,
     "ORA-01034: ORACLE not available: the database file cannot be used: "},
    {ErrorKind::Conversion, 1722, "ORA-01722: invalid number"},
    {ErrorKind::Overflow, 12899, "ORA-12899: value too large for column"},
    {ErrorKind::Other, kGenericNative, "ORA-20000: "},
};

// Adds no fields of its own: whatever depends on a connection comes in as an argument, so one
// constant object can serve them all.
class Oracle : public Personality {
public:
    const char* name() const override { return "Oracle"; }

    std::string dbms_version() const override {
        const char* setting = std::getenv("VANTREL_ORACLE_VERSION");
        return setting && *setting ? setting : kDefaultVersion;
    }

    // Without a connection there is neither an owner nor any column types, so the translator gets
    // an empty name and a null pointer.
    Translation Translate(std::string_view statement) const override {
        return TranslateWith(statement, std::string(), nullptr);
    }

    Translation TranslateFor(const ServerConnection& connection, std::string_view statement,
                             std::string_view marker_kinds = {}) const override {
        // Lives on the stack for this one call, so the translator must not keep the pointer to it.
        const DatabaseColumnTypes types(connection.handle(), OracleCatalogueColumns());
        return TranslateWith(statement, connection.login(), &types, marker_kinds);
    }

    // The low byte of an extended code is the primary one: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT. The full code is passed on, because FromConstraint
    // needs the kind.
    ServerError FromSqlite(int extended_code, std::string_view message) const override {
        switch (extended_code & 0xff) {
        case SQLITE_CONSTRAINT:
            return FromConstraint(extended_code, message);
        case SQLITE_ERROR:
            return FromSqliteError(message);
        default:
            return FromSqliteFailure(extended_code, message, kSqliteAnswers);
        }
    }

    // What subject and detail hold depends on the condition: subject is the procedure for the call
    // errors and the parameter for the value errors, and detail is read only for a conversion or
    // an overflow, where it names a type.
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
        // One Oracle message covers both, as it speaks of a wrong number of arguments without
        // saying which way.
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
            // A float overflows only with a value that no number of Oracle holds (an infinity,
            // NaN); another number with more digits than its column's precision.
            if (detail == "float" || detail == "real")
                return Ora(ErrorKind::Overflow, 1426,
                           "numeric overflow (parameter " + subject + ")");
            return Ora(ErrorKind::Overflow, 1438,
                       "value larger than specified precision allowed for this column "
                       "(parameter " +
                           subject + ")");
        case Condition::StringTruncated:
            return Ora(ErrorKind::Overflow, 12899,
                       "value too large for column (parameter " + subject + ")");
        // Built without Ora, so this message has no ORA- prefix although its native number is
        // 20000.
        case Condition::CommitWithoutTransaction:
        case Condition::RollbackWithoutTransaction:
            return ServerError(ErrorKind::Transaction, "No transaction is active.", kGenericNative);
        }
        // Reached only by a condition that has no case above; the subject is then the whole
        // message.
        return Ora(ErrorKind::Other, kGenericNative, subject);
    }

    // The numbers go by position. They are those used above for an invalid number, too large a
    // precision, an invalid statement, a missing table and an error without a number of its own.
    void AssignNative(ServerError& error) const override {
        AssignNativeNumber(error, {1722, 1438, 900, 942, kGenericNative});
    }

    // [owner.]object, the owner being the connected user; catalog is that user here.
    std::string LocalObjectName(std::string_view name, const std::string& catalog) const override {
        // An empty result means that the name is not one of the user's own objects. For the user
        // scott, "SCOTT.EMP" gives EMP, since the owner is compared without regard to case, while
        // "HR.EMP" and names of three parts give nothing.
        const std::vector<std::string> parts = DottedNameParts(name, false);
        if (parts.empty() || parts.size() > 2 || parts.back().empty())
            return std::string();
        if (parts.size() == 2 && strcasecmp(parts[0].c_str(), catalog.c_str()) != 0)
            return std::string();
        return parts.back();
    }

    // The service's database; the connection reports the user as its database, since each
    // user of an Oracle server is a schema of its own.
    DatabaseLocation Locate(const ConnectRequest& request) const override {
        // The login takes no part in finding the file; it only replaces the database name reported
        // afterwards.
        DatabaseLocation location = LocateService(request.data_source);
        location.database = request.login;
        return location;
    }

    // Oracle keeps unquoted user names in upper case, whatever case was used to log in.
    std::string SchemaOwner(const ServerConnection& connection) const override {
        return Upper(connection.login());
    }

    // Oracle does not tell an empty VARCHAR2 from NULL.
    bool empty_text_is_null() const override { return true; }

    // SQLite registers functions for a single connection, so this has to be done for each new one
    // before translated statements run on it. A statement that calls a function such as
    // vtl_ora_divide would otherwise fail with "no such function", which is reported as ORA-00904.
    void Attach(ServerConnection& connection) const override {
        AttachOracleTextFunctions(connection);
        AttachOracleDateFunctions(connection);
        AttachOracleCalendarFunctions(connection);
        AttachOracleNumberFunctions(connection);
        AttachOracleCastFunction(connection);
        AttachOracleConversionFunctions(connection);
        AttachOracleSequenceFunctions(connection);
        AttachOracleCheckedMath(connection);
        AttachOracleStatementFunctions(connection);
        AttachOracleCatalogue(connection);
        AttachSingleRowFunction(connection, NumberDialect::Oracle);
    }

private:
    Translation TranslateWith(std::string_view statement, const std::string& owner,
                              const ColumnTypes* types, std::string_view marker_kinds = {}) const {
        // The error is caught by reference and thrown on with a bare throw, so the caller gets the
        // same object with the number filled in; a copy thrown by value could lose a derived type.
        try {
            return TranslateOracleStatement(statement, owner, types, marker_kinds);
        } catch (ServerError& error) {
            AssignNative(error);
            throw;
        }
    }
};

} // namespace

// Created at the first call, which C++ makes safe between threads, and kept until the program
// ends, so callers may hold on to the reference.
const Personality& OraclePersonality() {
    static const Oracle personality;
    return personality;
}

} // namespace platform::dbserver
