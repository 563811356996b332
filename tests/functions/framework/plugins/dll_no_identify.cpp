// A library without the export "QEL_Identify".
#include "interfaces/dll_callback_block.h"

extern "C" int DllLonely(DllCallbackBlock*, const char*, const char*) {
    return 1;
}
