#pragma once
// The built-in functions with fixed answers: "___Return_0" gives 0; "___Return_1",
// "OnExitVtlApp" and "___NotInstalled" give 1. Context, argument and text are ignored.

#include "functions/framework/public_func_vtl.h"

class CReturn0_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CReturn1_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
