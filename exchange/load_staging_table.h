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
// (nothing loaded); else the bulk load's result (0 loaded, 1 the table was there, 2 or -2 the file
// or its rows refused; anything else the database or the loader failed). problem: why
// the section was not loaded, naming the file (and the row) and the reason, as the loader logged
// it; empty when it was loaded, when its table was there, and when the package has no such
// section (none of its three keys written).
int LoadStagingTable(VTL_DB_WD* context, IniFile& ini, const std::string& mapName,
                     const char* sectionWord, const std::string& packageFile, std::string& problem);

// Whether a load's result is one of the answers of what the package holds (0, 1, 2, -2); anything
// else is a failure of the database or of the loader, which running the load again may not meet.
inline bool StagingLoadAnswered(int loaded) {
    return loaded == 0 || loaded == 1 || loaded == 2 || loaded == -2;
}
