#include "platform/dbserver/server_catalogue.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>

namespace platform::dbserver {

namespace {

// Procedures get ids from 2^30 on, above every rowid that SQLite's schema table hands out.
constexpr const char* kObjectsSelect =
    "SELECT name, rowid AS id, CASE WHEN type = 'view' THEN 'V' "
    "WHEN name IN ('server_logins', 'server_procedures', 'server_procedure_parameters') "
    "OR name LIKE 'sqlite\\_%' ESCAPE '\\' THEN 'S' ELSE 'U' END AS xtype "
    "FROM main.sqlite_master WHERE type IN ('table', 'view') "
    "UNION ALL SELECT name, 1073741824 + rowid, 'P' FROM main.server_procedures";

ObjectType TypeOfLetter(const unsigned char* letter) {
    switch (letter ? letter[0] : 'U') {
    case 'V':
        return ObjectType::View;
    case 'S':
        return ObjectType::SystemTable;
    case 'P':
        return ObjectType::Procedure;
    default:
        return ObjectType::UserTable;
    }
}

std::optional<CatalogueObject> QueryOne(StatementCache& statements, const std::string& where,
                                        const std::string* name, std::int64_t id) {
    const std::string sql = std::string("SELECT name, id, xtype FROM (") + kObjectsSelect +
                            ") WHERE " + where + " LIMIT 1";
    const StatementCache::Lease lease(statements, sql.c_str());
    sqlite3_stmt* stmt = lease.stmt();
    if (!stmt)
        throw ServerError(ErrorKind::Other, std::string("The catalogue cannot be read: ") +
                                                sqlite3_errmsg(statements.db()));
    if (name)
        sqlite3_bind_text(stmt, 1, name->c_str(), static_cast<int>(name->size()), SQLITE_STATIC);
    else
        sqlite3_bind_int64(stmt, 1, id);
    std::optional<CatalogueObject> found;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        CatalogueObject object;
        object.name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        object.id = sqlite3_column_int64(stmt, 1);
        object.type = TypeOfLetter(sqlite3_column_text(stmt, 2));
        found = object;
    }
    return found;
}

} // namespace

std::optional<CatalogueObject> FindObject(StatementCache& statements, const std::string& name) {
    return QueryOne(statements, "name = ?1 COLLATE NOCASE", &name, 0);
}

std::optional<CatalogueObject> FindObjectById(StatementCache& statements, std::int64_t id) {
    return QueryOne(statements, "id = ?1", nullptr, id);
}

const char* CatalogueObjectsSelect() {
    return kObjectsSelect;
}

} // namespace platform::dbserver
