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
