#pragma once
// "___SelectDirectory" (argument, substituted: a variable name and an optional start path; the
// text, substituted, is the dialog's message): the client's directory dialog; on 0 the session
// variable holds the chosen directory. 0 chosen; else the dialog's failure (-1 for no name).

#include "functions/framework/public_func_vtl.h"

class CSeleDirectory_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
