#pragma once
// "___EnumFields" (argument: a function name, trimmed, not substituted): calls the function
// through the object model once per field of the context's record (or of a new record of its
// folder) with "NAME T LENGTH DECIMALS 0" (T: N numbers, D dates, C the rest) and this call's
// text, while the calls answer 0. 0 when every call did (also for no fields), else the first
// other result; -1 without a working-data context or argument.

#include "functions/framework/public_func_vtl.h"

class CEnumFields_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
