#pragma once
// "___ExportConfirm" (argument "data-object [rest]"): shows the collected export to the user
// through the client's dialog "ExportConfirmDlg", which fills the package's folder, name and
// description, then writes the package with "___ExportExecute" unless the rest begins with
// "-NoExecute". The session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CExportConfirm_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // -1 for a refused call; the dialog's answer when not 0; 0 with "-NoExecute"; else the
    // result of "___ExportExecute".
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
