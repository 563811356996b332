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

// The package's files lie in the folder of its ini file (packageFile). 2 when the section's
// TableName, Schema or Data is empty, or the schema's relation is another table than TableName
// (nothing loaded); else the bulk load's result (0 loaded, 1 the table was there). problem: why
// the section was not loaded, naming the file (and the row) and the reason, as the loader logged
// it; empty when it was loaded, when its table was there, and when the package has no such
// section (none of its three keys written).
int LoadStagingTable(VTL_DB_WD* context, IniFile& ini, const std::string& mapName,
                     const char* sectionWord, const std::string& packageFile, std::string& problem);
