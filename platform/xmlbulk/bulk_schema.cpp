// The mapping schema of an export data file as the bulk loader takes it.
#include "platform/xmlbulk/bulk_schema.h"

#include "platform/dbserver/staging_table_name.h"
#include "platform/xmlbulk/xml_input.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <sstream>

namespace platform::xmlbulk {

namespace {

constexpr std::size_t kMaxNameLength = 128;
constexpr int kMaxPrecision = 38;
constexpr int kMaxTextMSSql = 8000;
constexpr int kMaxTextOracle = 4000;

bool IsColumnName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_')
            return false;
    return true;
}

// "(a)" or "(a,b)" behind the type word; false for anything else.
bool Sizes(const std::string& text, std::size_t from, int& first, int* second) {
    int used = 0;
    const char* rest = text.c_str() + from;
    if (second != nullptr)
        return std::sscanf(rest, "(%d,%d)%n", &first, second, &used) == 2 && rest[used] == '\0';
    return std::sscanf(rest, "(%d)%n", &first, &used) == 1 && rest[used] == '\0';
}

bool ReadType(std::string type, bool oracle, BulkColumn& column) {
    std::string compact;
    for (const char c : type)
        if (c != ' ')
            compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (compact == "int") {
        column.kind = BulkColumn::Kind::Int;
        return true;
    }
    if (compact == "bigint") {
        column.kind = BulkColumn::Kind::BigInt;
        return true;
    }
    if (compact == "float") {
        column.kind = BulkColumn::Kind::Float;
        return true;
    }
    if (compact == "date") {
        column.kind = BulkColumn::Kind::Date;
        return true;
    }
    if (compact.rfind("numeric", 0) == 0) {
        column.kind = BulkColumn::Kind::Numeric;
        return Sizes(compact, 7, column.precision, &column.scale) && column.precision >= 1 &&
               column.precision <= kMaxPrecision && column.scale >= 0 &&
               column.scale <= column.precision;
    }
    if (compact.rfind("varchar", 0) == 0) {
        column.kind = BulkColumn::Kind::Text;
        return Sizes(compact, 7, column.length, nullptr) && column.length >= 1 &&
               column.length <= (oracle ? kMaxTextOracle : kMaxTextMSSql);
    }
    return false;
}

} // namespace

const BulkColumn* BulkSchema::Find(const std::string& name) const {
    for (const BulkColumn& column : columns)
        if (strcasecmp(column.name.c_str(), name.c_str()) == 0)
            return &column;
    return nullptr;
}

std::optional<BulkSchema> ReadBulkSchema(const std::string& text, bool oracle, std::string& error) {
    pugi::xml_document document;
    if (!ParseXmlInput(text, document, error))
        return std::nullopt;
    const pugi::xml_node row =
        document.child("xsd:schema").find_child_by_attribute("xsd:element", "name", "ROW");
    if (!row) {
        error = "no xsd:schema with an element ROW";
        return std::nullopt;
    }
    BulkSchema schema;
    schema.relation = row.attribute("sql:relation").value();
    if (!dbserver::IsStagingTableName(schema.relation)) {
        error = "the relation \"" + schema.relation + "\" is no staging table";
        return std::nullopt;
    }
    for (const pugi::xml_node element :
         row.child("xsd:complexType").child("xsd:sequence").children("xsd:element")) {
        BulkColumn column;
        column.name = element.attribute("name").value();
        const pugi::xml_attribute field = element.attribute("sql:field");
        if (!IsColumnName(column.name) || (field && column.name != field.value())) {
            error = "the column name \"" + column.name + "\"";
            return std::nullopt;
        }
        if (schema.Find(column.name) != nullptr) {
            error = "the column " + column.name + " twice";
            return std::nullopt;
        }
        const std::string type = element.attribute("sql:datatype").value();
        if (!ReadType(type, oracle, column)) {
            error = "the column " + column.name + " of the type \"" + type + "\"";
            return std::nullopt;
        }
        schema.columns.push_back(column);
    }
    if (schema.columns.empty()) {
        error = "no columns";
        return std::nullopt;
    }
    std::istringstream keys(row.attribute("sql:key-fields").value());
    for (std::string key; keys >> key;) {
        const BulkColumn* column = schema.Find(key);
        if (column == nullptr) {
            error = "the key field \"" + key + "\" names no column";
            return std::nullopt;
        }
        schema.keys.push_back(column->name);
    }
    if (schema.keys.empty()) {
        error = "no key fields";
        return std::nullopt;
    }
    return schema;
}

std::string ColumnTypeText(const BulkColumn& column, bool oracle) {
    switch (column.kind) {
    case BulkColumn::Kind::Int:
        return oracle ? "NUMBER(10)" : "int";
    case BulkColumn::Kind::BigInt:
        return oracle ? "NUMBER(19)" : "bigint";
    case BulkColumn::Kind::Float:
        return oracle ? "FLOAT" : "float";
    case BulkColumn::Kind::Numeric:
        return (oracle ? "NUMBER(" : "numeric(") + std::to_string(column.precision) + "," +
               std::to_string(column.scale) + ")";
    case BulkColumn::Kind::Date:
        return oracle ? "DATE" : "date";
    case BulkColumn::Kind::Text:
        return (oracle ? "VARCHAR2(" : "varchar(") + std::to_string(column.length) + ")";
    }
    return "";
}

} // namespace platform::xmlbulk
