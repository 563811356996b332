#pragma once
// The folders every session of the client names: the program's (VTLEXE), the module's (PRGPATH,
// where the texts lie) and the working folder (the installation folder: vantrel.ini, the logs).
// The system names files in code page 1252, so a folder whose name it cannot hold is refused
// once, before the module is loaded or anything is written.

#include <string>

// kExitDone when the system can name the program file, the module file and the current
// folder; else the first that it cannot name is told with its reason: kExitUnnamedFolder.
int CheckInstallationFolders(const std::string& moduleFile);
