// A library whose "QEL_Identify" gives no descriptor table.
#include "interfaces/dll_callback_block.h"

extern "C" void QEL_Identify(DllFunctionDescriptor***, void**, const char** title, const char**) {
    *title = "No table";
}
