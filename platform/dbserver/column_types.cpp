#include "platform/dbserver/column_types.h"

#include "platform/dbserver/server_error.h"

#include <cstring>
#include <initializer_list>
#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver {

namespace {

// The rows of the query with the names as ?1, ?2, ..., each as its columns' texts (NULL empty).
// A query that fails, at its start or midway, throws: a schema read in part would be taken for
// a table without some of its columns, indexes or triggers.
std::vector<std::vector<std::string>> Rows(sqlite3* db, const char* sql,
                                           std::initializer_list<std::string> names) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (code == SQLITE_OK) {
        int index = 0;
        for (const std::string& name : names)
            sqlite3_bind_text(stmt, ++index, name.c_str(), -1, SQLITE_TRANSIENT);
        while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(std::move(row));
        }
    }
    if (code != SQLITE_DONE) {
        const std::string reason = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        throw ServerError(
            code == SQLITE_BUSY || code == SQLITE_LOCKED ? ErrorKind::Busy : ErrorKind::Other,
            "The definition of table " + *names.begin() + " cannot be read: " + reason);
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The declared type of a view's column as SQLite tells it: the type of the table's column that
// it shows, empty for an expression; none for no such view or column.
std::optional<std::string> ViewColumnType(sqlite3* db, const std::string& view,
                                          const std::string& column) {
    const auto rows =
        Rows(db, "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE",
             {view, column});
    if (rows.empty())
        return std::nullopt;
    return rows.front().front();
}

} // namespace

std::optional<std::string> DatabaseColumnTypes::DeclaredType(const std::vector<std::string>& tables,
                                                             const std::string& column) const {
    for (const std::string& table : tables) {
        const char* declared = nullptr;
        if (sqlite3_table_column_metadata(m_db, nullptr, table.c_str(), column.c_str(), &declared,
                                          nullptr, nullptr, nullptr, nullptr) == SQLITE_OK)
            return std::string(declared ? declared : "");
        for (const CatalogueColumn& entry : m_catalogue) {
            if (strcasecmp(entry.view, table.c_str()) == 0 &&
                strcasecmp(entry.column, column.c_str()) == 0)
                return std::string(entry.type);
        }
        // A view's column that shows an expression has no type to tell.
        if (auto type = ViewColumnType(m_db, table, column); type && !type->empty())
            return type;
    }
    return std::nullopt;
}

std::optional<TableSchema> DatabaseColumnTypes::SchemaOf(const std::string& table) const {
    const auto tables = Rows(m_db,
                             "SELECT name, sql FROM main.sqlite_schema WHERE type = 'table' AND "
                             "name = ?1 COLLATE NOCASE",
                             {table});
    if (tables.size() != 1)
        return std::nullopt;
    TableSchema schema;
    schema.name = tables[0][0];
    schema.sql = tables[0][1];
    for (auto& row : Rows(m_db,
                          "SELECT name, sql FROM main.sqlite_schema WHERE type IN ('index', "
                          "'trigger') AND tbl_name = ?1 AND sql IS NOT NULL ORDER BY rowid",
                          {schema.name}))
        schema.companions.emplace_back(std::move(row[0]), std::move(row[1]));
    for (auto& row : Rows(m_db,
                          "SELECT DISTINCT c.name FROM pragma_index_list(?1) AS i, "
                          "pragma_index_info(i.name) AS c WHERE c.name IS NOT NULL",
                          {schema.name}))
        schema.indexed_columns.push_back(std::move(row[0]));
    schema.referenced = !Rows(m_db,
                              "SELECT 1 FROM main.sqlite_schema AS t, "
                              "pragma_foreign_key_list(t.name) AS f WHERE t.type = 'table' AND "
                              "f.\"table\" = ?1 COLLATE NOCASE LIMIT 1",
                              {schema.name})
                             .empty();
    return schema;
}

std::vector<std::string> DatabaseColumnTypes::DeclaredTypes(const std::string& table) const {
    std::vector<std::string> types;
    for (auto& row : Rows(m_db, "SELECT type FROM pragma_table_info(?1)", {table}))
        types.push_back(std::move(row[0]));
    return types;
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
