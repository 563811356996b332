// The bulk load of an export data file into its staging table.
#include "platform/xmlbulk/xml_bulk_load.h"

#include "platform/ado/command.h"
#include "platform/ado/connect_string.h"
#include "platform/ado/connection.h"
#include "platform/ado/parameter.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/ole_date.h"
#include "platform/dbserver/personality.h"
#include "platform/dbserver/staging_table_name.h"
#include "platform/os/disk_path.h"
#include "platform/xmlbulk/bulk_numbers.h"
#include "platform/xmlbulk/bulk_rows.h"
#include "platform/xmlbulk/bulk_schema.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <strings.h>
#include <vector>

namespace platform::xmlbulk {

namespace {

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream file(platform::os::DiskPath(path.c_str()), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool IsOracle(const std::string& connectString) {
    try {
        const ado::ConnectString parsed(connectString);
        const std::string* provider = parsed.Get(ado::ConnectKey::Provider);
        return provider != nullptr &&
               std::string(dbserver::PersonalityOf(*provider).name()) == "Oracle";
    } catch (...) {
        return false;
    }
}

std::string ErrorText(const _com_error& error) {
    const CComBSTR description = error.Description();
    const std::string text = com::BstrToAnsi(description);
    return text.empty() ? error.ErrorMessage() : text;
}

std::string CreateStatement(const BulkSchema& schema, bool oracle) {
    std::string statement = "CREATE TABLE " + schema.relation + " (";
    for (const BulkColumn& column : schema.columns) {
        bool key = false;
        for (const std::string& name : schema.keys)
            key = key || name == column.name;
        statement += column.name + " " + ColumnTypeText(column, oracle) +
                     (key ? " NOT NULL" : " NULL") + ", ";
    }
    statement += "PRIMARY KEY (";
    for (std::size_t i = 0; i < schema.keys.size(); ++i)
        statement += (i > 0 ? ", " : "") + schema.keys[i];
    return statement + "))";
}

// The columns the import's steps select staged rows by, besides the key: the marks and the
// check's flag of every staging table, the ends of the links, the history rows' identifier. An
// index on each keeps an element's steps in proportion to its own rows.
constexpr const char* kSelectedColumns[] = {"QEL_MARK_FLAG", "QEL_IMP_CHANGED", "PARENT_QELKEY",
                                            "CHILD_QELKEY", "IDENT"};

// One CREATE INDEX for each of those columns that the schema declares, named to fit wherever
// the table's name fits.
std::vector<std::string> IndexStatements(const BulkSchema& schema) {
    std::vector<std::string> statements;
    for (const char* name : kSelectedColumns) {
        for (const BulkColumn& column : schema.columns) {
            if (strcasecmp(column.name.c_str(), name) != 0)
                continue;
            const int n = static_cast<int>(statements.size()) + 1;
            statements.push_back("CREATE INDEX " + dbserver::StagingIndexName(schema.relation, n) +
                                 " ON " + schema.relation + " (" + column.name + ")");
        }
    }
    return statements;
}

std::string InsertStatement(const BulkSchema& schema) {
    std::string names;
    std::string markers;
    for (const BulkColumn& column : schema.columns) {
        names += (names.empty() ? "" : ", ") + column.name;
        markers += markers.empty() ? "?" : ", ?";
    }
    return "INSERT INTO " + schema.relation + " (" + names + ") VALUES (" + markers + ")";
}

// The value bound for the column: NULL, a number, a date, or the text. The rows read let only
// values through that fit their columns, so each number is read whole, as its column holds it.
CComVariant Bound(const BulkColumn& column, const std::optional<std::string>& value) {
    if (!value) {
        CComVariant null;
        null.vt = VT_NULL;
        return null;
    }
    switch (column.kind) {
    case BulkColumn::Kind::Int:
        return CComVariant(static_cast<LONG>(WholeNumberIn(*value, INT32_MIN, INT32_MAX).value()));
    case BulkColumn::Kind::BigInt:
        return CComVariant(
            static_cast<LONGLONG>(WholeNumberIn(*value, INT64_MIN, INT64_MAX).value()));
    case BulkColumn::Kind::Float:
        return CComVariant(FloatingNumber(*value).value());
    case BulkColumn::Kind::Numeric:
        return CComVariant(std::strtod(value->c_str(), nullptr));
    case BulkColumn::Kind::Date: {
        com::DateParts parts;
        parts.year = std::atoi(value->substr(0, 4).c_str());
        parts.month = std::atoi(value->substr(5, 2).c_str());
        parts.day = std::atoi(value->substr(8, 2).c_str());
        DATE date = 0;
        com::DateFromParts(parts, &date);
        return CComVariant(date, VT_DATE);
    }
    case BulkColumn::Kind::Text:
        break;
    }
    return CComVariant(std::string_view(*value));
}

LONG ParameterType(const BulkColumn& column) {
    switch (column.kind) {
    case BulkColumn::Kind::Int:
        return adInteger;
    case BulkColumn::Kind::BigInt:
        return adBigInt;
    case BulkColumn::Kind::Float:
    case BulkColumn::Kind::Numeric:
        return adDouble;
    case BulkColumn::Kind::Date:
        return adDBTimeStamp;
    case BulkColumn::Kind::Text:
        break;
    }
    return adVarChar;
}

// Whether the server's last failure on the connection is the database's own (it cannot be
// reached, read or written, or a lock was held too long: the SQLSTATE classes 08 and 40, HY000 and
// the time-outs) rather than a refusal of what was asked (a definition, a row, a login). A load
// the database failed is worth running again as it is; a refused one is not.
bool DatabaseFailed(_ConnectionPtr& connection) {
    try {
        ErrorsPtr errors = connection->GetErrors();
        if (errors->GetCount() == 0)
            return false;
        const std::string state =
            com::BstrToAnsi(errors->GetItem(CComVariant(0L))->GetSQLState());
        return state.rfind("08", 0) == 0 || state.rfind("40", 0) == 0 || state == "HY000" ||
               state == "HYT00" || state == "HYT01";
    } catch (...) {
        return false;
    }
}

enum class Table { Missing, Exists, Failed };

// Whether the table exists: it can be read, or its read is refused rather than failed (failure:
// the server's reason then).
Table TableState(_ConnectionPtr& connection, const std::string& table, std::string& failure) {
    try {
        connection->Execute(
            CComBSTR(std::string_view("SELECT COUNT(*) FROM " + table + " WHERE 1=0")), nullptr,
            adCmdText);
        return Table::Exists;
    } catch (const _com_error& e) {
        if (!DatabaseFailed(connection))
            return Table::Missing;
        failure = ErrorText(e);
        return Table::Failed;
    } catch (...) {
        return Table::Missing;
    }
}

} // namespace

int XmlBulkLoad(const std::string& connectString, const std::string& schemaFile,
                const std::string& dataFile, const std::function<void(const std::string&)>& log) {
    const bool oracle = IsOracle(connectString);
    const std::optional<std::string> schemaText = ReadFile(schemaFile);
    if (!schemaText) {
        log(schemaFile + ": cannot be read");
        return kBulkBadInput;
    }
    std::string error;
    const std::optional<BulkSchema> schema = ReadBulkSchema(*schemaText, oracle, error);
    if (!schema) {
        log(schemaFile + ": refused, " + error);
        return kBulkBadInput;
    }
    const std::optional<std::string> dataText = ReadFile(dataFile);
    if (!dataText) {
        log(dataFile + ": cannot be read");
        return kBulkBadInput;
    }
    const std::optional<BulkRows> rows = ReadBulkRows(*dataText, *schema, error);
    if (!rows) {
        log(dataFile + ": refused, " + error);
        return kBulkBadInput;
    }
    for (const std::string& name : rows->skipped)
        log(dataFile + ": the element " + name + " is not declared and is skipped");

    _ConnectionPtr connection;
    try {
        connection.CreateInstance("ADODB.Connection");
        connection->Open(CComBSTR(std::string_view(connectString)), CComBSTR(u""), CComBSTR(u""),
                         adOptionUnspecified);
    } catch (const _com_error& e) {
        const bool failed = connection != nullptr && DatabaseFailed(connection);
        log(dataFile +
            (failed ? ": the database cannot be used: " : ": the server refused the login: ") +
            ErrorText(e));
        return failed ? kBulkFailed : kBulkRefused;
    }
    std::string failure;
    switch (TableState(connection, schema->relation, failure)) {
    case Table::Exists:
        log(dataFile + ": the table " + schema->relation + " exists, nothing loaded");
        return kBulkTableExists;
    case Table::Failed:
        log(dataFile + ": the table " + schema->relation +
            " cannot be looked for, nothing loaded: " + failure);
        return kBulkFailed;
    case Table::Missing:
        break;
    }
    std::size_t row = 0;
    bool created = false;
    try {
        connection->BeginTrans();
        connection->Execute(CComBSTR(std::string_view(CreateStatement(*schema, oracle))), nullptr,
                            adCmdText | adExecuteNoRecords);
        created = true;
        for (const std::string& index : IndexStatements(*schema))
            connection->Execute(CComBSTR(std::string_view(index)), nullptr,
                                adCmdText | adExecuteNoRecords);
        _CommandPtr command;
        command.CreateInstance("ADODB.Command");
        command->PutRefActiveConnection(connection);
        command->PutCommandText(CComBSTR(std::string_view(InsertStatement(*schema))));
        command->PutCommandType(adCmdText);
        const auto parameters = command->GetParameters();
        for (const BulkColumn& column : schema->columns) {
            const LONG size = column.kind == BulkColumn::Kind::Text ? column.length : 0;
            parameters->Append(command->CreateParameter(CComBSTR(std::string_view(column.name)),
                                                        ParameterType(column), adParamInput, size,
                                                        Bound(column, std::nullopt)));
        }
        for (const BulkRow& values : rows->rows) {
            ++row;
            for (std::size_t i = 0; i < schema->columns.size(); ++i)
                parameters->GetItem(CComVariant(static_cast<LONG>(i)))
                    ->PutValue(Bound(schema->columns[i], values[i]));
            command->Execute(nullptr, nullptr, adCmdText | adExecuteNoRecords);
        }
        connection->CommitTrans();
    } catch (const _com_error& e) {
        const bool failed = DatabaseFailed(connection);
        const std::string where = row > 0 ? ", row " + std::to_string(row) : "";
        log(dataFile + (failed ? ": the database failed while loading the table "
                               : ": the server refused the table ") +
            schema->relation + where + ": " + ErrorText(e));
        try {
            connection->RollbackTrans();
        } catch (...) {
            // Nothing was begun, or the server ended the transaction itself.
        }
        // Only a table this load made is dropped (a server whose definitions are not taken back
        // with the transaction keeps it); one that was there belongs to another load.
        if (created) {
            try {
                connection->Execute(CComBSTR(std::string_view("DROP TABLE " + schema->relation)),
                                    nullptr, adCmdText | adExecuteNoRecords);
            } catch (...) {
                // The rollback removed it already.
            }
        }
        return failed ? kBulkFailed : kBulkRefused;
    }
    return kBulkLoaded;
}

} // namespace platform::xmlbulk
