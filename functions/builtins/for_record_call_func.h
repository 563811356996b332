#pragma once
// "___ForRecordCallFunc" (argument "FIELD = value; command"): runs the command through
// "___ForRela" for the records of the context's folder whose field holds the value; the result of
// "___ForRela", or -1 without a working-data context with a folder and for an argument that lacks
// a part (log 5205 or 5206).

#include "functions/framework/public_func_vtl.h"

class CForRecordCall_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
