#pragma once
// "___PerfLog" (argument: a number, starting with a digit, '+' or '-', or the word "write"): a
// number becomes the mask of the session's performance timers and the session variable
// _PERF_MASK_; "write" (its first five characters, any case) writes the performance log
// "VTLPerf.log". 0; -1 for an empty argument.

#include "functions/framework/public_func_vtl.h"

class CPerfLog_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
