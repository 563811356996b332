#pragma once
// "___Break_Enum" (argument: optional; the text "CloseOnly" stands for the argument "-CloseOnly"):
// asks the client whether the running enumeration is to stop ("ShowBreakEnumDialog" with the
// argument) and sets the session's break flag by the answer: 1 sets it and answers 1, 2 clears
// it and answers 2, 5 answers 0; any other answer (-1 without a client) is the result and changes
// nothing. While the job server runs nobody is asked: without an argument the flag is set (1),
// with one nothing happens (0).

#include "functions/framework/public_func_vtl.h"

class CBreakEnum_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
