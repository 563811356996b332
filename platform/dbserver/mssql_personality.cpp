#include "platform/dbserver/mssql_personality.h"

#include "platform/dbserver/checked_math.h"
#include "platform/dbserver/column_fit.h"
#include "platform/dbserver/column_rebuild.h"
#include "platform/dbserver/exact_arithmetic.h"
#include "platform/dbserver/mssql_catalogue.h"
#include "platform/dbserver/mssql_convert_function.h"
#include "platform/dbserver/mssql_date_functions.h"
#include "platform/dbserver/mssql_identity_functions.h"
#include "platform/dbserver/mssql_operator_functions.h"
#include "platform/dbserver/mssql_statement_functions.h"
#include "platform/dbserver/mssql_text_functions.h"
#include "platform/dbserver/mssql_top_functions.h"
#include "platform/dbserver/mssql_translator.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/single_row.h"
#include "platform/dbserver/sql_tokenizer.h"
#include "platform/dbserver/sqlite_messages.h"
#include "platform/dbserver/unique_index.h"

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

// The text after a prefix such as "no such table: ", up to the end.
std::string After(std::string_view text, std::string_view prefix) {
    return std::string(text.substr(prefix.size()));
}

// An INSERT whose VALUES do not match its columns.
std::optional<ServerError> FromCountMismatch(std::string_view message) {
    const std::optional<ValueCounts> counts = InsertCountMismatch(message);
    if (!counts)
        return std::nullopt;
    if (counts->values < counts->columns)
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
    if (message.starts_with("no such table: "))
        return ServerError(ErrorKind::NoObject,
                           "Invalid object name '" + After(message, "no such table: ") + "'.", 208);
    if (message.starts_with("no such column: "))
        return ServerError(ErrorKind::Syntax,
                           "Invalid column name '" + After(message, "no such column: ") + "'.",
                           207);
    if (message.starts_with("no such function: "))
        return ServerError(ErrorKind::Syntax,
                           "'" + After(message, "no such function: ") +
                               "' is not a recognized built-in function name.",
                           195);
    if (message.starts_with("near \"")) {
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
    // SQLite's integers have 8 bytes: what overflows them is a bigint.
    if (message == "integer overflow")
        return ServerError(ErrorKind::Overflow,
                           "Arithmetic overflow error converting expression to data type bigint.",
                           8115);
    if (message == "incomplete input")
        return ServerError(ErrorKind::Syntax, "Incorrect syntax near the end of the statement.",
                           102);
    const size_t exists = message.find(" already exists");
    if (exists != std::string_view::npos &&
        (message.starts_with("table ") || message.starts_with("view ") ||
         message.starts_with("index ") || message.starts_with("trigger "))) {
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
    ConstraintColumn(message, table, column);
    // The table that a rebuild of the table for ALTER COLUMN copies the rows into.
    if (table.starts_with(kRebuiltTablePrefix))
        table.erase(0, kRebuiltTablePrefix.size());
    switch (extended_code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return ServerError(ErrorKind::Integrity,
                           "Violation of PRIMARY KEY constraint 'PK_" + table +
                               "'. Cannot insert duplicate key in object 'dbo." + table + "'.",
                           2627);
    case SQLITE_CONSTRAINT_UNIQUE: {
        // 2601 for an index made by CREATE UNIQUE INDEX, 2627 for a UNIQUE constraint.
        std::string index = UniqueIndexOf(message);
        // SQLite names an index on expressions (the indexes that hold NULL once) by its name.
        constexpr std::string_view kNamed = "failed: index '";
        if (const size_t named = message.find(kNamed);
            index.empty() && named != std::string_view::npos && message.back() == '\'') {
            const size_t begin = named + kNamed.size();
            index = std::string(message.substr(begin, message.size() - 1 - begin));
        }
        // A second NULL in the columns of a UNIQUE constraint breaks it as a duplicate does.
        constexpr std::string_view kOneNull = "vtl_unique_null_";
        constexpr std::string_view kIndexNull = "vtl_index_null_";
        if (index.starts_with(kIndexNull)) {
            const size_t dot = index.find('.', kIndexNull.size());
            return ServerError(ErrorKind::Integrity,
                               "Cannot insert duplicate key row in object 'dbo." +
                                   index.substr(kIndexNull.size(), dot - kIndexNull.size()) +
                                   "' with unique index '" + index.substr(dot + 1) + "'.",
                               2601);
        }
        if (index.starts_with(kOneNull))
            table = index.substr(kOneNull.size(), index.rfind('.') - kOneNull.size());
        else if (!index.empty())
            return ServerError(ErrorKind::Integrity,
                               "Cannot insert duplicate key row in object 'dbo." + table +
                                   "' with unique index '" + index + "'.",
                               2601);
        return ServerError(ErrorKind::Integrity,
                           "Violation of UNIQUE KEY constraint 'UQ_" + table +
                               "'. Cannot insert duplicate key in object 'dbo." + table + "'.",
                           2627);
    }
    case SQLITE_CONSTRAINT_NOTNULL:
        return ServerError(ErrorKind::Integrity,
                           "Cannot insert the value NULL into column '" + column + "', table '" +
                               table + "'; column does not allow nulls.",
                           515);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return ServerError(ErrorKind::Integrity,
                           "The statement conflicted with a FOREIGN KEY constraint.", 547);
    case SQLITE_CONSTRAINT_CHECK:
    case SQLITE_CONSTRAINT_TRIGGER: // the check triggers of a column added with a DEFAULT
        switch (FitFailureOf(message)) {
        case FitFailure::Text:
            return ServerError(ErrorKind::Overflow, "String or binary data would be truncated.",
                               8152);
        case FitFailure::Number:
            return ServerError(ErrorKind::Overflow,
                               "Arithmetic overflow error converting numeric to data type "
                               "numeric.",
                               8115);
        case FitFailure::Float:
            return ServerError(ErrorKind::Overflow,
                               "Arithmetic overflow error converting expression to data type "
                               "float.",
                               8115);
        case FitFailure::Integer:
            return ServerError(ErrorKind::Overflow,
                               "Arithmetic overflow error converting expression to data type " +
                                   FitFailureType(message) + ".",
                               8115);
        case FitFailure::Inexact:
            return MSSqlDigitsLost(FitFailureType(message));
        case FitFailure::NotANumber: {
            const std::string type = FitFailureType(message);
            if (type == "numeric" || type == "float")
                return ServerError(ErrorKind::Conversion,
                                   "Error converting data type varchar to " + type + ".", 8114);
            return ServerError(ErrorKind::Conversion,
                               "Conversion failed when converting a varchar value to data type " +
                                   type + ".",
                               245);
        }
        case FitFailure::None:
            break;
        }
        [[fallthrough]];
    default:
        return ServerError(ErrorKind::Integrity,
                           "The statement conflicted with a constraint: " + std::string(message),
                           547);
    }
}

constexpr SqliteAnswers kSqliteAnswers{
    {ErrorKind::Busy, 1222, "Lock request time out period exceeded."},
    {ErrorKind::Other, 3906, "Failed to update the database because it is read-only."},
    {ErrorKind::Other, 1105, "Could not allocate space: the disk of the database is full."},
    {ErrorKind::NoDatabase, 4060, "The database file cannot be used: "},
    {ErrorKind::Conversion, 8114, "Error converting data type."},
    {ErrorKind::Overflow, 8152, "String or binary data would be truncated."},
    {ErrorKind::Other, kGenericNative, ""},
};

class MSSql : public Personality {
public:
    const char* name() const override { return "MS SQL"; }

    std::string dbms_version() const override {
        const char* setting = std::getenv("VANTREL_MSSQL_VERSION");
        return setting && *setting ? setting : std::string(kMSSqlDefaultVersion);
    }

    Translation Translate(std::string_view statement) const override {
        return TranslateWith(statement, nullptr, {}, 0, dbms_version());
    }

    Translation TranslateFor(const ServerConnection& connection, std::string_view statement,
                             std::string_view marker_kinds = {}) const override {
        const DatabaseColumnTypes types(connection.handle(), MSSqlCatalogueColumns());
        return TranslateWith(statement, &types, marker_kinds, connection.row_count(),
                             connection.server_version());
    }

    Translation TranslateWith(std::string_view statement, const ColumnTypes* types,
                              std::string_view marker_kinds, long long row_count,
                              std::string_view server_version) const {
        try {
            return TranslateMSSqlStatement(statement, types, marker_kinds, row_count,
                                           server_version);
        } catch (ServerError& error) {
            AssignNative(error);
            throw;
        }
    }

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
        AssignNativeNumber(error, {8114, 8115, 102, kGenericNative, kGenericNative});
    }

    std::string LocalObjectName(std::string_view name, const std::string& catalog) const override {
        const std::vector<std::string> parts = DottedNameParts(name, true);
        const size_t n = parts.size();
        if (n == 0 || n > 4 || parts.back().empty())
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
        AttachMSSqlCheckedMath(connection);
        AttachMSSqlStatementFunctions(connection);
        AttachMSSqlTopFunctions(connection);
        AttachMSSqlIdentityFunctions(connection);
        AttachMSSqlCatalogue(connection);
        AttachSingleRowFunction(connection, NumberDialect::MSSql);
    }
};

} // namespace

const Personality& MSSqlPersonality() {
    static const MSSql personality;
    return personality;
}

} // namespace platform::dbserver
