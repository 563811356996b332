#pragma once
// "___ImportElement": imports the staged element of the call's context (a row of an elements
// staging table) with, on "-struct", the staged elements linked to it, their links whose ends
// exist and their history: checks the row again, marks the rows, moves existing elements along
// their Import transitions, copies through the database's qel_import_element, qel_import_xref
// and qel_import_history in one transaction (import_copy.h), calls the configured ImportElement
// per imported row and gives the other
// elements their staged status. After the check everything runs with the session's kernel
// rights: the imported rows are written whatever rights they give the user. Used on the
// session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CImportElement_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // -1 without a working-data context or record buffer; the check's non-zero result; 0 when
    // the elements staging table cannot be opened; the copy's non-zero result; else the last
    // status change of the new-element pass, or ImportElement's result.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
