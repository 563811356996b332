#pragma once
// "___InstallOption" (argument: an option name, only its "$" references expanded; default the ini
// value "installoptionfile" of section "misc", else "*"): after the user confirmed that the client
// ends (text "VTL4981"), lets the user choose the option file "<name>.vor" (title "VTL4980"),
// writes its text, substituted for the context, into "$(WSPATH:|+)instopt.env" (into
// "instopt.env" of the current directory when WSPATH is not set, not of the root), exports
// INSTOPTVOR (the option file), INSTOPTCMD (its program, see OptionProgram) and VTLPFAD, VTLDAT,
// VTLEXE, PRGPATH and DATPATH, and starts the program with the word "instopt" in WSPATH through
// "___Shell" ("shellexecute"). Once it started, "___CloseArchiv" is called with the argument and
// text, so that the client closes its archive view (its result is not used). 0 started; -2 the user
// did not confirm; -1 otherwise: the dialog cancelled or the name not taken, the file unreadable
// (3631) or substituting to nothing (3632), the environment file not written (3633), the program
// not started (the files and variables stay).

#include "functions/framework/public_func_vtl.h"

#include <string>

class CInstallOption_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

namespace builtins {

// The program of an option file: its path with the extension ".exe", ".bat" or ".cmd" in place
// of its own, the first of them that exists; else the path without the extension when that is a
// program file (platform::os::IsExecutableFile); else the ".exe" name.
std::string OptionProgram(const std::string& optionFile);

} // namespace builtins
