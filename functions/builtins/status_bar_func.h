#pragma once
// "___StatusBar" (argument: the status text, leading blanks skipped): the client's status line.
// One character '0' to '3' is passed as it stands; any other text is substituted (for the
// context when it is tagged) and loses one pair of enclosing quotes. The client's result; 0
// without a client, where no status line exists to be set. Asked for its condition state
// ("check_cond3") it sets the status "3"; for any other call-source keyword -1.

#include "functions/framework/public_func_vtl.h"

class CStatusBar_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
