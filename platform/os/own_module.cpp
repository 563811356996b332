#include "platform/os/own_module.h"

#include "platform/os/module_path.h"

#include <climits>
#include <dlfcn.h>

namespace platform::os {

namespace {

std::string FindOwnModuleFile() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnModuleFile), &info) || info.dli_fbase == nullptr)
        return std::string();
    char path[PATH_MAX];
    const DWORD length = GetModuleFileNameA(info.dli_fbase, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return std::string();
    return std::string(path, length);
}

} // namespace

std::string OwnModuleFile() {
    // The module stays loaded from its file while this code runs: the look-up (a walk over the
    // loader's symbols) is made once per process. Never destroyed, so that what ends while the
    // process exits may still ask.
    static const std::string* const file = new std::string(FindOwnModuleFile());
    return *file;
}

} // namespace platform::os
