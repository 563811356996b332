#pragma once
// "___ImportCheck": compares the rows of an elements staging table with the database before an
// import. Package mode (argument: an import map's name, optionally "-silent") checks the whole
// table the map names; record mode (no argument, or "-silent" alone) the staging record of the
// call's context. The configured functions PreDbImportCheck (a veto per row) and
// ImportCheckGlobal (per flagged row) are found along the type of "Folder_Import"; the
// comparison is the database's qel_check_import and qel_check_import_xref. Used on the
// session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CImportCheck_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // -1 without a working-data context; 2 in record mode without a record buffer or when the
    // field change fails, and when the elements staging table's name is empty or breaks the
    // staging-table rule; else the OR of every veto below -10 and of the procedures' results,
    // and when that is 0 the result of the ImportCheckGlobal step (0 when it calls nothing).
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
