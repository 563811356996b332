#pragma once
// "___Exist" (argument: a path, substituted and trimmed; "\" separates like "/"): 0 when a file
// or directory of that path exists; -1 when none does and for an empty path.

#include "functions/framework/public_func_vtl.h"

class CExistFile_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
