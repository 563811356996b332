// A library whose "QEL_Identify" throws.
#include "interfaces/dll_callback_block.h"

#include <stdexcept>

extern "C" void QEL_Identify(DllFunctionDescriptor***, void**, const char**, const char**) {
    throw std::runtime_error("identify fails");
}
