#pragma once
// The columns of a table's primary key in a CREATE TABLE of either personality, and what makes a
// key column hold as the servers hold it: no NULL (SQLite takes NULL keys but in a rowid key),
// and no key made up where none was given (an INTEGER key would be SQLite's rowid, which makes
// one up). Pure functions over a statement's items.

#include "platform/dbserver/statement_items.h"

#include <string>
#include <utility>
#include <vector>

namespace platform::dbserver {

// The names of the columns of the table constraint PRIMARY KEY (...) among the definitions.
std::vector<std::string> KeyColumns(const StatementItems& items,
                                    const std::vector<std::pair<size_t, size_t>>& definitions);

// Whether [begin, end) defines a key column: PRIMARY KEY among its constraints or its name among
// keys (a table constraint is none).
bool IsKeyColumn(const StatementItems& items, size_t begin, size_t end,
                 const std::vector<std::string>& keys);

// " NOT NULL" for a key column defined by [begin, end) without it (nothing for one with it).
std::string KeyColumnRule(const StatementItems& items, size_t begin, size_t end);

// The type name at item type with its lead, as SQLite takes it: INTEGER of a key column as INT,
// which SQLite does not make its rowid.
std::string TypeName(const StatementItems& items, size_t type, bool keyed);

} // namespace platform::dbserver
