#pragma once
// "___Print" (argument, substituted: keywords and a report name, builtins::ParsePrintArgs): has
// the client print, preview, lay out or export the report ("CALL_LL_Report") for a copy of the
// context, whose selection becomes the records the context's view shows unless "mark" asks for
// the marked ones, and whose record becomes the named record buffer that "fixed=" names. The
// client's result; 0 when nothing is sent (no mode word, or a "fixed=" name that is empty or
// names no record buffer, logged with 3313); -1 without a tagged context.

#include "functions/framework/public_func_vtl.h"

class CPrintReport_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
