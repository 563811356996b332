#pragma once
// "___ResetFolder" (argument, substituted: a base-table name, optionally followed by the tokens
// local, = and true in any spacing): resets the session's folders that read the base table, and
// journals the reset for the other sessions unless "local = true" keeps it local. 0; 1 without a
// tagged context or an argument; 2 when the argument substitutes to nothing; 3 when the reset
// failed, e.g. its journal row was refused (the session's own folders are reset; logged).

#include "functions/framework/public_func_vtl.h"

class CResetFolder_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
