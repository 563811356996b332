#pragma once
// The staging tables of an import as the session's folders: whether one is there, the names of
// the link and history staging tables that belong to an elements staging table, and the columns
// the import adds to them. Used on the session's calling thread.

#include <optional>
#include <string>

struct ISession;
struct VTL_DB_WD;

// True when the table is in the database of the session's default connection and the session
// can open a folder of that name (no folder is opened for a table that is not there); false for
// an empty name or without a session, and also when the catalogue or the folder cannot be read:
// a caller that must not take such a failure for a missing table asks StagingTableOpens.
bool StagingTableExists(VTL_DB_WD* context, const std::string& name);

namespace exchange {

// As StagingTableExists, but a table the database's catalogue cannot tell of, or one it holds
// whose folder cannot be opened (a read that failed, its reason logged), is neither there nor
// missing: nothing.
std::optional<bool> StagingTableOpens(VTL_DB_WD* context, const std::string& name);

// The name when it follows the staging-table rule, else empty: a package or a map entry cannot
// aim the import's statements at a table of the system.
std::string StagingTableNameOrEmpty(const std::string& name);

// Adds the column of the type to the staging table (a name StagingTableNameOrEmpty keeps) on the
// session's default connection when the table lacks it, so that a table staged before the import
// kept the column gains it once. True when the table has the column then; else false, with the
// server's reason in `failure`, reported to the session's error log too.
bool AddMissingColumn(ISession& session, const std::string& table, const std::string& column,
                      const std::string& type, std::string& failure);

} // namespace exchange
