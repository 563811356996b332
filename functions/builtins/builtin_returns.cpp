// The built-in functions with fixed answers, for scripts and menus that need one.
#include "functions/builtins/builtin_returns.h"

int CReturn0_PubFunc::Execute(VTL_DB_WD*, const char*, const char*) {
    return 0;
}

int CReturn1_PubFunc::Execute(VTL_DB_WD*, const char*, const char*) {
    return 1;
}
