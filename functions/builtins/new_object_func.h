#pragma once
// "___New_Object" (argument: an element type): calls "New_Object" through the object model and
// gives its result (99 while no module defines it). As its own conditions it offers itself always
// (check_cond1) and is available when the user holds the rights W and C on the type
// (check_cond2); any other call-source keyword, and a condition query without a type, give 0.

#include "functions/framework/public_func_vtl.h"

class CNewObjectFact_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
