#include "platform/dbserver/column_types.h"

#include <cstring>
#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver {

namespace {

// The declared type of a view's column as SQLite tells it: the type of the table's column that
// it shows, empty for an expression; none for no such view or column.
std::optional<std::string> ViewColumnType(sqlite3* db, const std::string& view,
                                          const std::string& column) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE",
                           -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    sqlite3_bind_text(statement, 1, view.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, column.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::string> type;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        type = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return type;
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
