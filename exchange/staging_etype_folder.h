#pragma once
// The folder type that stands for the export and import staging folders: every folder whose name
// begins with QEL_EXP, QEL_XEXP or QEL_HEXP, in any case, is typed as "Folder_Import". No state;
// any thread.

#include <string>

// True and "Folder_Import" in typeName for a staging folder's name; false (typeName unchanged)
// for any other name, also for null.
bool GetStagingEtypeFolder(const char* name, std::string& typeName);
