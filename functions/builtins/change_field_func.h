#pragma once
// "___ChangeField" (argument "[-m] [-s] [-u] NAME=value", substituted first): sets fields and
// symbols of the context's record with the user's own rights and writes the record once when a
// field was set. 0 or the write's result (-1 failed, error log 3272) when fields were set; 0 when
// only symbols were; -1 when nothing was set, without a working-data context or argument; -3
// when nothing follows the options; -5 when no assignment was found (3276). Unknown options
// (3275), unknown fields (3270) and fields that cannot be set (3271) are logged; the other
// assignments are still made.

#include "functions/framework/public_func_vtl.h"

class CApp1Feld_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
