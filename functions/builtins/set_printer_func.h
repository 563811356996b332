#pragma once
// "___SetPrinter" (argument: a printer name, trimmed and without enclosing quotes, not
// substituted): the default printer belongs to the client, so the function asks it with the
// command "SetDefaultPrinter" and the name. 0 when the client answers 0; -1 for any other
// answer, without a tagged context, for an empty name and without a client.

#include "functions/framework/public_func_vtl.h"

class CSetPrinter_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
