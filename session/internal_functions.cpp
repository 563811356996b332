// The session's built-in functions by name, and the dump of every function it knows. The session
// has no built-in function list yet: calls get the list's answers for an unknown name.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "script/cond_func_registry.h"

#include <cstdio>

namespace {

// The answers of a function list for a name it does not hold.
constexpr int kUnknownFunctionCall = 99;
constexpr int kUnknownFunctionCondition = -117;

} // namespace

int CVANTRELUser::CallInternalFunction(VTL_DB_WD*, const char*, const char*, const char*) {
    return kUnknownFunctionCall;
}

bool CVANTRELUser::FindInternalFunction(const char*) const {
    return false;
}

int CVANTRELUser::CheckInternalFunctionCondition(VTL_DB_WD*, const char*, int) {
    return kUnknownFunctionCondition;
}

int CVANTRELUser::DumpFunctions(const char* path) {
    std::FILE* stream = path ? std::fopen(path, "w") : nullptr;
    if (stream == nullptr) {
        errplog_errno(0, path ? path : "");
        return -1;
    }
    // The built-in section stays empty and there are no modules to list.
    std::fputs("\ninternal functions \n", stream);
    condfunc_dump(stream);
    std::fclose(stream);
    return 0;
}
