#pragma once
// "___ExportDlg" (argument "selection data-object [rest]"): starts an export. It makes the export
// data object (a named map) for the named selection of the elements to export ("__MARK__": the
// context's selection, kept as "EXPORTSELECTION"), lists the element types the user may export
// (by their export groups) and those the link table relates to the context's type, lets the
// client's dialog "ExportLinkDlg" choose the types to follow, then collects with
// "___ExportCollect" unless the rest begins with "-sele". The session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CExportDlg_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // -1 for a refused call, a context without element type or a "__MARK__" selection that
    // cannot be made; the dialog's answer when not 0; 0 with "-sele"; else the result of
    // "___ExportCollect".
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
