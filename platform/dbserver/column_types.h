#pragma once
// What a statement translator may ask of the connected database: the declared type of a column
// of a table, so that it compares a column with a number as the server types the comparison, and
// the declared types of a table's columns in their order, for an INSERT without its column list.
// The database's answer is read when asked (no cache); one connection's thread.

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace platform::dbserver {

class ColumnTypes {
public:
    virtual ~ColumnTypes() = default;
    // The declared type of the column in the first of the tables (names as SQLite stores them)
    // that has it, as its CREATE TABLE wrote it ("VARCHAR(10)"); none when none has it.
    virtual std::optional<std::string> DeclaredType(const std::vector<std::string>& tables,
                                                    const std::string& column) const = 0;
    // The declared types of the table's columns in their order; none for a table it lacks.
    virtual std::vector<std::string> DeclaredTypes(const std::string& table) const = 0;
};

// The column types of a SQLite database (its main schema and its temporary tables).
class DatabaseColumnTypes : public ColumnTypes {
public:
    explicit DatabaseColumnTypes(sqlite3* db) : m_db(db) {}
    std::optional<std::string> DeclaredType(const std::vector<std::string>& tables,
                                            const std::string& column) const override;
    std::vector<std::string> DeclaredTypes(const std::string& table) const override;

private:
    sqlite3* m_db;
};

// Whether a declared type (SQLite's text, case ignored) is one of the servers' character types:
// CHAR, VARCHAR, NCHAR, NVARCHAR, TEXT, NTEXT, SYSNAME, VARCHAR2, NVARCHAR2, CLOB, NCLOB.
bool IsCharacterTypeName(const std::string& declared);

} // namespace platform::dbserver
