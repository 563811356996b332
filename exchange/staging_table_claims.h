#pragma once
// Which package holds each staging table (the table QEL_IMP_PACKAGE): an import claims the
// staging tables its package names before it loads them, so a staging table that exists is known
// to hold that package's rows. A table that holds another package's rows, or one that no import
// claimed (made by hand, or by an import before tables were claimed), is never loaded into or
// imported from for a package. Statements run on the connection and raise _com_error, which the
// caller catches. The session's calling thread.

#include <optional>
#include <string>
#include <vector>

class CVantrelConnection;

namespace exchange {

// A staging table that holds another package's import.
struct TakenStagingTable {
    std::string table;
    std::string package; // that package's identity; empty when no import claimed the table
    std::string file;    // that package's ini file, as its import named it
};

// The first of the tables (staging-table names) that exists and is not the package's.
std::optional<TakenStagingTable> FirstTakenStagingTable(CVantrelConnection& connection,
                                                        const std::vector<std::string>& tables,
                                                        const std::string& package);
// Claims for the package and its ini file each of the tables that does not exist yet; a table
// that exists keeps its claim, which is the package's own once FirstTakenStagingTable found none.
void ClaimStagingTables(CVantrelConnection& connection, const std::vector<std::string>& tables,
                        const std::string& package, const std::string& file);
// The shell line that finishes the import that holds the taken table: its element import over its
// elements staging table once that import made its import folder record (and when no import
// claimed the table), else that package's import line again under the map's name, the map and
// the package's file in it as data (a file named with both kinds of quote is left out: the
// import asks for it).
std::string FinishingLine(CVantrelConnection& connection, const TakenStagingTable& taken,
                          const std::string& map);

} // namespace exchange
