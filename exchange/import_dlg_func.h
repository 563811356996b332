#pragma once
// "___ImportDlg" (argument: an import map's name, then optionally "-nounpack", then optionally
// "-noexec", then text for "___ImportExecute", whose first word after that function's options
// names a package): makes the import map empty, stores a named package under ImportPackageFile
// for the client to offer, lets the client choose the package (client command "ImportDlg",
// which stores its path under ImportPackageFile), unpacks it ("___ImportUnPack") and runs
// "___ImportExecute". Used on the session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CImportDlg_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // -1 without a working-data context, for an empty argument or substitution and without a
    // map name; else the first non-zero answer of the client, the unpacking and the execution,
    // or 0. Writes no message of its own.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
