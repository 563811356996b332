#pragma once
// "___DBUtils" (argument "command [action [operand]]", substituted and trimmed, read with the
// expression tokenizer; ";" between the words skipped): brings the client and the session's
// caches up to date (sync), marks records in the calling view (mark), refreshes or regenerates
// views (view), re-establishes the database connection (reconnect), switches the tabs of the
// calling view's window (tab) and turns the deferring of data-change notifications off
// (nosync) and on (onsync). 0 for a performed command; -1 without a working-data context, for an
// empty argument and for an unknown command (error log 3340); -1 when the reconnect fails (the
// user is told); 50 to 53 when the client refuses a tab switch. Asked for a condition
// ("check_cond1" to "check_cond3" as text), sync, mark, view and tab do nothing and answer 1, 1 and
// 0; the others are carried out and answer 1.

#include "functions/framework/public_func_vtl.h"

class CDBUtils_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
