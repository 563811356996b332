#pragma once
// Changing the type or the NULL-ness of columns of a table, which SQLite cannot alter in place:
// the statements that rebuild the table in the way SQLite documents. A new table is made with
// the changed column definitions, each changed column with its triggers that keep its values in
// its type; every row is copied into it with its rowid (the new definitions' checks, NOT NULL
// and triggers convert or refuse each value as a write of it would); the old table is dropped,
// the new one takes its name, and the old table's indexes and triggers are made again, but for
// the changed columns' own triggers, which the new types give. The statements run as one unit,
// so a value that does not convert leaves the table as it was. Pure functions; any thread.

#include "platform/dbserver/column_types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dbserver {

// The name of the new table before it takes the old one's: the old name behind this prefix.
inline constexpr std::string_view kRebuiltTablePrefix = "vtl_altered_";

struct ColumnChange {
    std::string column; // as stored
    // The new definition (the column's name first) as SQLite reads it; with keep_definition,
    // empty: the old definition stays, only its NULL-ness changes (not_null).
    std::string definition;
    bool keep_definition = false;
    bool not_null = false;
    // The expression that converts the column's old value (the column named as SQLite reads it)
    // as the server converts it to the new type; empty: the value as it is.
    std::string value;
    // The statements, each led by ";", that keep the column's values in its new type, for the
    // table of the SQL name given.
    std::function<std::string(const std::string& table)> triggers;
};

// What the rebuild reads of a column of the table's definition.
struct OldColumn {
    std::string definition; // as the CREATE TABLE text has it, the name first
    bool found = false;
    bool not_null = false;
    std::string default_clause; // " DEFAULT x", or empty
};
OldColumn OldColumnOf(const TableSchema& schema, const std::string& column);

// The statements that rebuild the table with the changes, each followed by ";". Sets refusal
// to what the rebuild cannot keep exactly (then answers nothing): a changed column that is
// unknown, part of a key, an index, a foreign key or a generated column, or named in a table
// constraint; a table another table's foreign key refers to, a table without rowid or with
// AUTOINCREMENT. checks are statements (each led by ";") run first on the table.
std::string RebuiltTable(const TableSchema& schema, const std::vector<ColumnChange>& changes,
                         const std::string& checks, std::string& refusal);

} // namespace platform::dbserver
