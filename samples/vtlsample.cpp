// The sample plug-in library "vtlsample.so": one public function, DllSampleLength, whose result is
// the length of its argument, which the system substitutes before the call.
#include "interfaces/dll_callback_block.h"

#include <cstring>

namespace {

DllFunctionDescriptor sampleLength = {nullptr, "DllSampleLength",
                                      "The length of the substituted argument", nullptr, 0};
DllFunctionDescriptor* functions[] = {&sampleLength, nullptr};

} // namespace

extern "C" {

void QEL_Identify(DllFunctionDescriptor*** table, void**, const char** title,
                  const char** information) {
    *table = functions;
    *title = "VANTREL sample library";
    *information = "One function: DllSampleLength";
}

int DllSampleLength(DllCallbackBlock*, const char* argument, const char*) {
    return argument != nullptr ? static_cast<int>(std::strlen(argument)) : 0;
}
}
