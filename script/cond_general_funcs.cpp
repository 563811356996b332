// The table of the general condition functions (text comparisons, dates, environment and file
// tests), registered before the context and field tables. It holds none of them yet.
#include "script/cond_func_registry.h"

std::span<const CondFuncDef> condfunc_general_table() {
    return {};
}
