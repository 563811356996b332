#pragma once
// "___ErrLog": writes its substituted argument to the error log (code 99999) with the session
// number, the session's reference count and, in a working-data context, the folder name: 0;
// 1 for a blank argument or when the substitution gives nothing.

#include "functions/framework/public_func_vtl.h"

class CErrLog_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
