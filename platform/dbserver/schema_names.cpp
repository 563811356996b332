/*
 * Answers name lookups from two maps, one for objects and one for columns, and queries the
 * catalogue only on a miss. Both lookups call Revalidate first, which empties the maps together
 * once they are stale or full, so a kept answer is used only under the schema versions it was read
 * with.
 */
#include "platform/dbserver/schema_names.h"

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>
#include <vector>

namespace platform::dbserver {

namespace {

// Kept answers at most; a connection meets few names, so beyond this it starts afresh.
constexpr size_t kMaxAnswers = 256;

// The first column of the first row of a fixed text with the texts bound to ?1, ?2, ...; none
// without a row.
std::optional<std::string> FirstText(ServerConnection& connection, const char* sql,
                                     const std::vector<const std::string*>& values) {
    const StatementCache::Lease lease(connection.statements(), sql);
    sqlite3_stmt* stmt = lease.stmt();
    if (!stmt)
        connection.ThrowSqliteError();
    // SQLITE_STATIC makes SQLite keep the pointers without copying, so the strings must outlive
    // the step; they belong to the callers.
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i]->data(),
                          static_cast<int>(values[i]->size()), SQLITE_STATIC);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        // The text is fetched before its byte count, so the count is that of the UTF-8 form. A
        // NULL gives an empty string, distinct from the nullopt of no row.
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_column_bytes(stmt, 0)))
                    : std::string();
    }
    if (rc != SQLITE_DONE)
        connection.ThrowSqliteError();
    return std::nullopt;
}

int SchemaVersion(ServerConnection& connection, const char* pragma) {
    const StatementCache::Lease lease(connection.statements(), pragma);
    if (!lease.stmt() || sqlite3_step(lease.stmt()) != SQLITE_ROW)
        connection.ThrowSqliteError();
    return sqlite3_column_int(lease.stmt(), 0);
}

} // namespace

void SchemaNames::Revalidate() {
    const std::pair<int, int> versions{SchemaVersion(m_connection, "PRAGMA main.schema_version"),
                                       SchemaVersion(m_connection, "PRAGMA temp.schema_version")};
    // The limit counts both maps: 200 objects and 56 columns reach 256, and the next lookup clears
    // them even if its answer was kept. m_versions starts empty, so the first call always stores
    // the versions.
    if (m_versions == versions && m_objects.size() + m_columns.size() < kMaxAnswers)
        return;
    m_objects.clear();
    m_columns.clear();
    m_versions = versions;
}

std::optional<std::string> SchemaNames::Object(const std::string& name) {
    Revalidate();
    const auto kept = m_objects.find(name);
    if (kept != m_objects.end())
        return kept->second;
    std::optional<std::string> found =
        FirstText(m_connection,
                  "SELECT name FROM main.sqlite_master WHERE type IN ('table', 'view') AND "
                  "name = ?1 COLLATE NOCASE",
                  {&name});
    // A miss is kept too, as nullopt; creating the object later moves the schema version and so
    // discards it.
    m_objects.emplace(name, found);
    return found;
}

std::optional<std::string> SchemaNames::Column(const std::string& object, const std::string& name) {
    Revalidate();
    // The key keeps the caller's spelling, so "Part" and "PART" take separate entries with equal
    // answers.
    std::pair<std::string, std::string> key{object, name};
    const auto kept = m_columns.find(key);
    if (kept != m_columns.end())
        return kept->second;
    std::optional<std::string> found = FirstText(
        m_connection, "SELECT name FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE",
        {&object, &name});
    m_columns.emplace(std::move(key), found);
    return found;
}

} // namespace platform::dbserver
