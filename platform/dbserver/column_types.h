#pragma once
// What a statement translator may ask of the connected database: the declared type of a column
// of a table or view, so that it compares a column with a number as the server types the
// comparison, and the declared types of a table's columns in their order, for an INSERT without
// its column list. A view's column has the type of the column it shows; the columns of the
// personality's catalogue views (which show values SQLite computes) have the types their server
// gives them, from the personality's table of them. The database's answer is read when asked
// (no cache); one connection's thread.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace platform::dbserver {

// What a rebuild of a table (column_rebuild.h) keeps of it: its CREATE TABLE text and the
// creation texts of its own indexes and triggers, by name.
struct TableSchema {
    std::string name; // as stored
    std::string sql;
    std::vector<std::pair<std::string, std::string>> companions;
    // Columns that an index of the table, its own or one SQLite made for a key, covers.
    std::vector<std::string> indexed_columns;
    // A foreign key of a table refers to it.
    bool referenced = false;
};

// A column of a catalogue view of a personality and its server's declared type.
struct CatalogueColumn {
    const char* view;
    const char* column;
    const char* type;
};

class ColumnTypes {
public:
    virtual ~ColumnTypes() = default;
    // The declared type of the column in the first of the tables (names as SQLite stores them)
    // that has it, as its CREATE TABLE wrote it ("VARCHAR(10)"); none when none has it.
    virtual std::optional<std::string> DeclaredType(const std::vector<std::string>& tables,
                                                    const std::string& column) const = 0;
    // The main schema's table of the name (case ignored); none when there is none. Throws
    // ServerError when the schema cannot be read.
    virtual std::optional<TableSchema> SchemaOf(const std::string& /*table*/) const {
        return std::nullopt;
    }
    // The declared types of the table's columns in their order; none for a table it lacks.
    // Throws ServerError when the table's definition cannot be read.
    virtual std::vector<std::string> DeclaredTypes(const std::string& table) const = 0;
};

// The column types of a SQLite database (its main schema and its temporary tables and views),
// with the personality's catalogue views typed by catalogue (names compared case-blind). A
// view's column that shows an expression has the empty type.
class DatabaseColumnTypes : public ColumnTypes {
public:
    DatabaseColumnTypes(sqlite3* db, std::span<const CatalogueColumn> catalogue)
        : m_db(db), m_catalogue(catalogue) {}
    std::optional<std::string> DeclaredType(const std::vector<std::string>& tables,
                                            const std::string& column) const override;
    std::optional<TableSchema> SchemaOf(const std::string& table) const override;
    std::vector<std::string> DeclaredTypes(const std::string& table) const override;

private:
    sqlite3* m_db;
    std::span<const CatalogueColumn> m_catalogue;
};

// Whether a declared type (SQLite's text, case ignored) is one of the servers' character types:
// CHAR, VARCHAR, NCHAR, NVARCHAR, TEXT, NTEXT, SYSNAME, VARCHAR2, NVARCHAR2, CLOB, NCLOB.
bool IsCharacterTypeName(const std::string& declared);

} // namespace platform::dbserver
