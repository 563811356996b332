#pragma once
// "___OpenArchiv" (argument: the name of a GUI configuration, passed as given) asks the client to
// open that archive view for the context's record buffer (none without one); "___CloseArchiv"
// (no argument) asks it to close the context's client view (none without a tagged context). Each
// answers the client's result, -1 without a client callback.

#include "functions/framework/public_func_vtl.h"

class COpenArcive_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CCloseArcive_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
