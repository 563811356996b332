// A library whose identify table holds one descriptor with a null name: the table ends there,
// before the function after it.
#include "interfaces/dll_callback_block.h"

extern "C" {

int DllAfter(DllCallbackBlock*, const char*, const char*) {
    return 1;
}

namespace {

DllFunctionDescriptor unnamed = {nullptr, nullptr, "no name", nullptr, 0};
DllFunctionDescriptor after = {nullptr, "DllAfter", nullptr, nullptr, 0};
DllFunctionDescriptor* table[] = {&unnamed, &after, nullptr};

} // namespace

void QEL_Identify(DllFunctionDescriptor*** functions, void**, const char**, const char**) {
    *functions = table;
}
}
