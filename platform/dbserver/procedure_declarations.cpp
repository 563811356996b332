#include "platform/dbserver/procedure_declarations.h"

#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>
#include <strings.h>
#include <utility>

namespace platform::dbserver {

namespace {

// The data and schema versions of the main database, read in one statement (one read
// transaction); -1 each when they cannot be read, so that nothing kept is trusted.
std::pair<std::int64_t, std::int64_t> Versions(StatementCache& statements) {
    const StatementCache::Lease lease(statements,
                                      "SELECT * FROM pragma_data_version, pragma_schema_version");
    if (!lease.stmt() || sqlite3_step(lease.stmt()) != SQLITE_ROW)
        return {-1, -1};
    return {sqlite3_column_int64(lease.stmt(), 0), sqlite3_column_int64(lease.stmt(), 1)};
}

bool IsCatalogueTable(const char* table) {
    return table && (strcasecmp(table, "server_procedures") == 0 ||
                     strcasecmp(table, "server_procedure_parameters") == 0);
}

} // namespace

ProcedureDeclarations::ProcedureDeclarations(StatementCache& statements)
    : m_statements(statements) {
    sqlite3_update_hook(m_statements.db(), &ProcedureDeclarations::RowChanged, this);
}

ProcedureDeclarations::~ProcedureDeclarations() {
    sqlite3_update_hook(m_statements.db(), nullptr, nullptr);
}

void ProcedureDeclarations::RowChanged(void* self, int, const char*, const char* table, long long) {
    if (IsCatalogueTable(table))
        static_cast<ProcedureDeclarations*>(self)->m_catalogue_written = true;
}

bool ProcedureDeclarations::ForgetWhenChanged() {
    // Another connection's commit moves data_version; a schema change (a catalogue table
    // dropped or made anew) moves schema_version; this connection's rows come by the hook.
    const auto [data_version, schema_version] = Versions(m_statements);
    if (m_catalogue_written || data_version < 0 || schema_version < 0 ||
        data_version != m_data_version || schema_version != m_schema_version)
        m_kept.clear();
    // A row written in a transaction stays in doubt until the transaction has ended (committed
    // or undone, perhaps only back to a savepoint): until then nothing read is kept.
    if (sqlite3_get_autocommit(m_statements.db()))
        m_catalogue_written = false;
    m_data_version = data_version;
    m_schema_version = schema_version;
    return !m_catalogue_written && data_version >= 0 && schema_version >= 0;
}

std::optional<ProcedureDeclaration> ProcedureDeclarations::Find(const std::string& name) {
    const bool keep = ForgetWhenChanged();
    if (const auto kept = m_kept.find(name); kept != m_kept.end())
        return kept->second;
    std::optional<ProcedureDeclaration> declaration = ReadProcedureDeclaration(m_statements, name);
    if (declaration && keep)
        m_kept.emplace(name, *declaration);
    return declaration;
}

} // namespace platform::dbserver
