#pragma once
// "___ChkCondition" (argument: a condition expression, substituted): 1 when it is true, 0 when it
// is false and for an argument that substitutes to nothing; the negative compiler error (-1000 to
// -1072) after a syntax error and the negative evaluation error after a failed evaluation (both
// logged, 3750).

#include "functions/framework/public_func_vtl.h"

class CChkCondition_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
