#pragma once
// "___ExecuteSQL" (argument, substituted: a script file name or pattern; default "*.sql" in the
// program directory PRGPATH): lets the user choose the script file (title "VTL4980"), then runs
// its statements (builtins::SplitSqlScript), each substituted for the context and without
// enclosing quotes, on the default connection; a failed statement does not stop the script. 0
// done, or the dialog was cancelled; -1 the file cannot be read, is empty, or its chosen name does
// not fit the dialog's 256 characters (3631); -2 no database connection (3631); -3 a statement
// failed.

#include "functions/framework/public_func_vtl.h"

class CExecuteSQL_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
