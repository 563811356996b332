#pragma once
// "___ImportExecute": loads an unpacked export package into the staging tables and prepares its
// check: the package ini's facts into the import map, the refusal of a package imported before,
// the bulk loads, the import folder record linked under the element of key 2, the import log
// entry, "___ImportCheck", the counts of the staged statuses and the new folder opened in the
// client. Used on the session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CImportExecute_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // -1 without a working-data context, an argument that is or substitutes to empty, no map
    // name or an empty package path; -10 when ELEMENT gives no selection; 2 when the package was
    // imported before or is being imported in another session, or its AllElements section names
    // no staging table or schema; -2 or 2 of the elements load; a status line's refusal; else the
    // check's result, or, when the check answers 0, the result of the first link or history load
    // that failed (without an import folder record: the history load's result).
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
