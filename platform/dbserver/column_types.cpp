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

std::vector<std::string> DatabaseColumnTypes::DeclaredTypes(const std::string& table) const {
    std::vector<std::string> types;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT type FROM pragma_table_info(?)", -1, &statement,
                           nullptr) != SQLITE_OK)
        return types;
    sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* declared = sqlite3_column_text(statement, 0);
        types.emplace_back(declared ? reinterpret_cast<const char*>(declared) : "");
    }
    sqlite3_finalize(statement);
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
