// The call texts of stored procedures: any text splits into a name and arguments that are pieces
// of it.
#include "database/procedure_call_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string call(reinterpret_cast<const char*>(data), size);
    const database::ProcedureCallText parts = database::SplitProcedureCall(call);
    if (parts.arguments.empty() || parts.name.size() > call.size())
        std::abort();
    size_t total = parts.name.size();
    for (const std::string& argument : parts.arguments)
        total += argument.size();
    if (total > call.size())
        std::abort();
    return 0;
}
