#pragma once
// "___LogWrite" (argument, substituted: an event name, upper-cased, then the text of the entry):
// writes an entry of the event log for the context; a name the log does not know becomes a new
// event. The log writer's result, a negative one also logged (code 1); -1 without a tagged
// context or for an empty argument.

#include "functions/framework/public_func_vtl.h"

class CLogWrite_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
