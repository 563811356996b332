#pragma once
// The server's catalogue of a database file: its tables and views (from SQLite's schema) and
// the procedures that the database's schema declares (table server_procedures). Objects carry
// ids that stay fixed while the object exists. Functions on one SQLite connection, whose
// statement cache keeps their queries prepared; throw nothing but ServerError from a failing query.

#include <cstdint>
#include <map>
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

// FindObject and FindObjectById on one connection, with the tables and views of the answers
// kept while the schema has not changed (its version); procedures, which are rows of a table,
// are read at every question (by their index). Each answer is the functions' above. A
// connection's catalogue functions ask the same names again and again; this reads the schema
// once. Belongs to one connection and its thread; takes no lock; throws as the functions above.
class CatalogueAnswers {
public:
    explicit CatalogueAnswers(StatementCache& statements) : m_statements(statements) {}

    std::optional<CatalogueObject> FindObject(const std::string& name);
    std::optional<CatalogueObject> FindObjectById(std::int64_t id);

private:
    // Forgets the kept tables and views when the schema has changed since they were read.
    void Revalidate();

    StatementCache& m_statements;
    std::optional<int> m_schema_version;
    std::map<std::string, std::optional<CatalogueObject>> m_tables_by_name;
    std::map<std::int64_t, std::optional<CatalogueObject>> m_tables_by_id;
};

} // namespace platform::dbserver
