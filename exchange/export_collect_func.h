#pragma once
// "___ExportCollect" (argument "data-object [rest]"): collects every record of an export from
// the data object's selected elements and chosen element types into its three record lists
// (ALLELEMENTS, ALLXREFS, ALLHISTORY) and counts, then confirms it with "___ExportConfirm"
// unless the rest begins with "-noconfirm". The session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CExportCollect_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // -1 for a refused call or a failed collection; 2 for a data object without its maps of
    // element types or selection name (logged, 7101 to 7107); 3 for a selection that is missing
    // or empty (7108, 7109); 0 with "-noconfirm"; else the result of "___ExportConfirm".
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
