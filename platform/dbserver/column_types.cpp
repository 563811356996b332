#include "platform/dbserver/column_types.h"

#include <cstring>
#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver {

std::optional<std::string> DatabaseColumnTypes::DeclaredType(const std::vector<std::string>& tables,
                                                             const std::string& column) const {
    for (const std::string& table : tables) {
        const char* declared = nullptr;
        if (sqlite3_table_column_metadata(m_db, nullptr, table.c_str(), column.c_str(), &declared,
                                          nullptr, nullptr, nullptr, nullptr) == SQLITE_OK)
            return std::string(declared ? declared : "");
    }
    return std::nullopt;
}

namespace {

// The rows of the query with the table's name as ?1, each as its columns' texts (NULL empty);
// none when the query fails.
std::vector<std::vector<std::string>> Rows(sqlite3* db, const char* sql, const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rows;
    }
    sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

} // namespace

std::optional<TableSchema> DatabaseColumnTypes::SchemaOf(const std::string& table) const {
    const auto tables = Rows(m_db,
                             "SELECT name, sql FROM main.sqlite_schema WHERE type = 'table' AND "
                             "name = ?1 COLLATE NOCASE",
                             table);
    if (tables.size() != 1)
        return std::nullopt;
    TableSchema schema;
    schema.name = tables[0][0];
    schema.sql = tables[0][1];
    for (auto& row : Rows(m_db,
                          "SELECT name, sql FROM main.sqlite_schema WHERE type IN ('index', "
                          "'trigger') AND tbl_name = ?1 AND sql IS NOT NULL ORDER BY rowid",
                          schema.name))
        schema.companions.emplace_back(std::move(row[0]), std::move(row[1]));
    for (auto& row : Rows(m_db,
                          "SELECT DISTINCT c.name FROM pragma_index_list(?1) AS i, "
                          "pragma_index_info(i.name) AS c WHERE c.name IS NOT NULL",
                          schema.name))
        schema.indexed_columns.push_back(std::move(row[0]));
    schema.referenced = !Rows(m_db,
                              "SELECT 1 FROM main.sqlite_schema AS t, "
                              "pragma_foreign_key_list(t.name) AS f WHERE t.type = 'table' AND "
                              "f.\"table\" = ?1 COLLATE NOCASE LIMIT 1",
                              schema.name)
                             .empty();
    return schema;
}

bool IsCharacterTypeName(const std::string& declared) {
    size_t length = 0;
    while (length < declared.size() && declared[length] != '(' && declared[length] != ' ')
        ++length;
    static constexpr const char* kNames[] = {"CHAR",      "VARCHAR", "NCHAR",   "NVARCHAR",
                                             "TEXT",      "NTEXT",   "SYSNAME", "VARCHAR2",
                                             "NVARCHAR2", "CLOB",    "NCLOB"};
    for (const char* name : kNames) {
        if (strlen(name) == length && strncasecmp(declared.c_str(), name, length) == 0)
            return true;
    }
    return false;
}

} // namespace platform::dbserver
