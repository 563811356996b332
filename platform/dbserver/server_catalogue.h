#pragma once
// The server's catalogue of a database file: its tables and views (from SQLite's schema) and
// the procedures that the database's schema declares (table server_procedures). Objects carry
// ids that stay fixed while the object exists. Functions on one SQLite connection, whose
// statement cache keeps their queries prepared; throw nothing but ServerError from a failing query.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::dbserver {

class StatementCache;

enum class ObjectType { UserTable, SystemTable, View, Procedure };

struct CatalogueObject {
    std::int64_t id = 0;
    ObjectType type = ObjectType::UserTable;
    std::string name;
};

// The object of that name (case ignored), or none.
std::optional<CatalogueObject> FindObject(StatementCache& statements, const std::string& name);
// The object with that id, or none.
std::optional<CatalogueObject> FindObjectById(StatementCache& statements, std::int64_t id);

// The SELECT that lists every object as (name, id, type letter "U", "S", "V" or "P").
const char* CatalogueObjectsSelect();

} // namespace platform::dbserver
