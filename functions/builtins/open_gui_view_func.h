#pragma once
// "___OpenGUIViewWindow" (argument: an optional "-modal" and the name of a GUI view, substituted):
// the client edits the context's record in that view; the client's answer, or -1 without a record
// in a working-data context, without a view name (log 3890) or without a client.

#include "functions/framework/public_func_vtl.h"

class COpenGUIViewWindow_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
