#pragma once
// "___ExportDataObjectDestroy" (argument "data-object"): frees an export data object and what the
// chain made for it: the maps of element types, the named selection of the selected elements
// (also a caller's own), the three record lists and the data object itself. The session's
// calling thread.

#include "functions/framework/public_func_vtl.h"

class CExportDataObjectDestroy_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // -1 for a refused call; 2 when the data object has fewer than 3 entries (it counts as
    // missing: logged, 7201); else 0.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
