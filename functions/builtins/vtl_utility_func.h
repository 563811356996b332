#pragma once
// "___VtlUtility" (argument: an option and its file name or value; the text is not used), the
// support engineer's tool: writes a diagnostic dump of the session's tables to a text file (the
// form without the underscores on both sides then opens it in the text editor and answers the
// editor's result), switches traces, tests conditions with the user, or collects a support
// snapshot into one zip file. Unknown options answer -1; in the web-server role only the
// underscore forms of the dumps are accepted, anything else is logged (5154) and answers -100.

#include "functions/framework/public_func_vtl.h"

class CVtlUtility_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
