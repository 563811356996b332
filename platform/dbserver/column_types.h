#pragma once
// What a statement translator may ask of the connected database: the declared type of a column
// of a table or view, so that it compares a column with a number as the server types the
// comparison. A view's column has the type of the column it shows; the columns of the
// personality's catalogue views (which show values SQLite computes) have the types their server
// gives them, from the personality's table of them. The database's answer is read when asked
// (no cache); one connection's thread.

#include <optional>
#include <span>
#include <string>
#include <vector>

struct sqlite3;

namespace platform::dbserver {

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

private:
    sqlite3* m_db;
    std::span<const CatalogueColumn> m_catalogue;
};

// Whether a declared type (SQLite's text, case ignored) is one of the servers' character types:
// CHAR, VARCHAR, NCHAR, NVARCHAR, TEXT, NTEXT, SYSNAME, VARCHAR2, NVARCHAR2, CLOB, NCLOB.
bool IsCharacterTypeName(const std::string& declared);

} // namespace platform::dbserver
