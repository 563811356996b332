#pragma once
// "___ForTable" (argument: [-v...] [-r...] db=FOLDER [-v...] [-r...] function [rest of line]):
// calls the function once in a child of the caller's context on another folder ("db=" alone: the
// context's own), with no current record and no selection, the folder's entity type as root
// entity; the rest of the line, as written, is its argument and the call's text its text. The
// function's result; -1 (logged, 3660) for a context that is not a working-data context (a null
// context is none and passes), an empty or refused argument, no folder or function name, or a
// folder that cannot be opened.

#include "functions/framework/public_func_vtl.h"

class CForTable_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
