#include "platform/dbserver/server_catalogue.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>
#include <string>
#include <string_view>

namespace platform::dbserver {

namespace {

// The catalogue's objects in two parts, tables and views first, then procedures. Procedures get
// ids from 2^30 on, above every rowid that SQLite's schema table hands out.
constexpr std::string_view kTablesSelect =
    "SELECT name, rowid AS id, CASE WHEN type = 'view' THEN 'V' "
    "WHEN name IN ('server_logins', 'server_procedures', 'server_procedure_parameters') "
    "OR name LIKE 'sqlite\\_%' ESCAPE '\\' THEN 'S' ELSE 'U' END AS xtype "
    "FROM main.sqlite_master WHERE type IN ('table', 'view')";
constexpr std::string_view kProceduresSelect =
    "SELECT name, 1073741824 + rowid AS id, 'P' AS xtype FROM main.server_procedures";

// The texts of the catalogue: every object, and the first object of a part by name or id.
struct CatalogueTexts {
    std::string objects;
    std::string table_by_name;
    std::string table_by_id;
    std::string procedure_by_name;
    std::string procedure_by_id;
};

const CatalogueTexts& Texts() {
    static const CatalogueTexts texts = [] {
        const auto first = [](std::string_view part, const char* condition) {
            return "SELECT name, id, xtype FROM (" + std::string(part) + ") WHERE " + condition +
                   " LIMIT 1";
        };
        CatalogueTexts made;
        made.objects =
            std::string(kTablesSelect) +
            " UNION ALL SELECT name, 1073741824 + rowid, 'P' FROM main.server_procedures";
        made.table_by_name = first(kTablesSelect, "name = ?1 COLLATE NOCASE");
        made.table_by_id = first(kTablesSelect, "id = ?1");
        made.procedure_by_name = first(kProceduresSelect, "name = ?1 COLLATE NOCASE");
        made.procedure_by_id = first(kProceduresSelect, "id = ?1");
        return made;
    }();
    return texts;
}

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

// The failure of a read of the catalogue, with the database's reason: a lock another program
// holds is a lock not granted in time.
ServerError CatalogueUnreadable(StatementCache& statements) {
    const int code = sqlite3_extended_errcode(statements.db()) & 0xff;
    const bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    return ServerError(busy ? ErrorKind::Busy : ErrorKind::Other,
                       std::string("The catalogue cannot be read: ") +
                           sqlite3_errmsg(statements.db()));
}

// The first row of a query of (name, id, type letter) with the name or the id bound to ?1.
std::optional<CatalogueObject> QueryOne(StatementCache& statements, const std::string& sql,
                                        const std::string* name, std::int64_t id) {
    const StatementCache::Lease lease(statements, sql.c_str());
    sqlite3_stmt* stmt = lease.stmt();
    if (!stmt)
        throw CatalogueUnreadable(statements);
    if (name)
        sqlite3_bind_text(stmt, 1, name->c_str(), static_cast<int>(name->size()), SQLITE_STATIC);
    else
        sqlite3_bind_int64(stmt, 1, id);
    // A read that fails is no answer: taken for "no such object", it would be kept as one.
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw CatalogueUnreadable(statements);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    CatalogueObject object;
    object.name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    object.id = sqlite3_column_int64(stmt, 1);
    object.type = TypeOfLetter(sqlite3_column_text(stmt, 2));
    return object;
}

} // namespace

// The catalogue's SELECT lists the tables and views before the procedures: the first object of
// the name or id is a table's or view's when there is one.
std::optional<CatalogueObject> FindObject(StatementCache& statements, const std::string& name) {
    if (std::optional<CatalogueObject> table =
            QueryOne(statements, Texts().table_by_name, &name, 0))
        return table;
    return QueryOne(statements, Texts().procedure_by_name, &name, 0);
}

std::optional<CatalogueObject> FindObjectById(StatementCache& statements, std::int64_t id) {
    if (std::optional<CatalogueObject> table =
            QueryOne(statements, Texts().table_by_id, nullptr, id))
        return table;
    return QueryOne(statements, Texts().procedure_by_id, nullptr, id);
}

const char* CatalogueObjectsSelect() {
    return Texts().objects.c_str();
}

namespace {

// Kept answers at most; a connection asks few names, so beyond this it starts afresh.
constexpr size_t kMaxAnswers = 256;

int PragmaValue(StatementCache& statements, const char* pragma) {
    const StatementCache::Lease lease(statements, pragma);
    if (!lease.stmt() || sqlite3_step(lease.stmt()) != SQLITE_ROW)
        throw CatalogueUnreadable(statements);
    return sqlite3_column_int(lease.stmt(), 0);
}

} // namespace

void CatalogueAnswers::Revalidate() {
    const int version = PragmaValue(m_statements, "PRAGMA main.schema_version");
    if (m_schema_version == version &&
        m_tables_by_name.size() + m_tables_by_id.size() < kMaxAnswers)
        return;
    m_tables_by_name.clear();
    m_tables_by_id.clear();
    m_schema_version = version;
}

std::optional<CatalogueObject> CatalogueAnswers::FindObject(const std::string& name) {
    Revalidate();
    auto kept = m_tables_by_name.find(name);
    if (kept == m_tables_by_name.end())
        kept =
            m_tables_by_name.emplace(name, QueryOne(m_statements, Texts().table_by_name, &name, 0))
                .first;
    if (kept->second)
        return kept->second;
    return QueryOne(m_statements, Texts().procedure_by_name, &name, 0);
}

std::optional<CatalogueObject> CatalogueAnswers::FindObjectById(std::int64_t id) {
    Revalidate();
    auto kept = m_tables_by_id.find(id);
    if (kept == m_tables_by_id.end())
        kept = m_tables_by_id.emplace(id, QueryOne(m_statements, Texts().table_by_id, nullptr, id))
                   .first;
    if (kept->second)
        return kept->second;
    return QueryOne(m_statements, Texts().procedure_by_id, nullptr, id);
}

} // namespace platform::dbserver
