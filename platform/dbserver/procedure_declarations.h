#pragma once
// The procedure declarations one connection read from its database's catalogue, kept for the
// next call of the same name until the catalogue may have changed: a row of a catalogue table
// written on this connection (nothing read is kept until its transaction has ended), a commit of
// another connection to the file, or a change of the database's schema. A call therefore sees a
// redeclared procedure as soon as a fresh read would. Belongs to the connection's thread; takes no
// lock.

#include "platform/dbserver/server_procedures.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform::dbserver {

class StatementCache;

class ProcedureDeclarations {
public:
    // Watches the row changes of the statements' connection (its update hook) until it ends,
    // which must be before the statements end.
    explicit ProcedureDeclarations(StatementCache& statements);
    ~ProcedureDeclarations();
    ProcedureDeclarations(const ProcedureDeclarations&) = delete;
    ProcedureDeclarations& operator=(const ProcedureDeclarations&) = delete;

    // As ReadProcedureDeclaration, from the kept declarations while they are current.
    std::optional<ProcedureDeclaration> Find(const std::string& name);

private:
    static void RowChanged(void* self, int operation, const char* database, const char* table,
                           long long rowid);
    // Forgets the kept declarations when the catalogue may have changed since they were read;
    // false when what is read now may not be kept.
    bool ForgetWhenChanged();

    StatementCache& m_statements;
    std::unordered_map<std::string, ProcedureDeclaration> m_kept;
    bool m_catalogue_written = false;
    std::int64_t m_data_version = -1;
    std::int64_t m_schema_version = -1;
};

} // namespace platform::dbserver
