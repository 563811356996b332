#pragma once
// LoadStagingTable: one section of an export package (AllElements, AllXrefs, AllHistory) bulk
// loaded into its staging table through the session's bulk-import command, with the section's
// Data, Schema and Table entries written to the import map. Used on the session's calling thread.

#include <string>

class IniFile;
struct VTL_DB_WD;

// Section words as the import map spells them.
inline constexpr const char* kAllElements = "ALLELEMENTS";
inline constexpr const char* kAllXrefs = "ALLXREFS";
inline constexpr const char* kAllHistory = "ALLHISTORY";

// 2 when the section's TableName or Schema is empty, or the schema's relation is another table
// than TableName (nothing loaded); else the bulk load's result (0 loaded).
int LoadStagingTable(VTL_DB_WD* context, IniFile& ini, const std::string& mapName,
                     const char* sectionWord, const std::string& packageDirectory);
