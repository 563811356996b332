#pragma once
// "___Ask" (argument, substituted: the question, then ';' and up to four characters,
// builtins::ParseAskArgs): asks the user the question in a Yes/No/Cancel box and gives the
// result chosen for the answer. A question that substitutes to nothing is asked as
// "___Ask: no Text!".

#include "functions/framework/public_func_vtl.h"

class CAsk_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
