#include "platform/os/own_module.h"

#include "platform/os/module_path.h"

#include <climits>
#include <dlfcn.h>

namespace platform::os {

std::string OwnModuleFile() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnModuleFile), &info) || info.dli_fbase == nullptr)
        return std::string();
    char path[PATH_MAX];
    const DWORD length = GetModuleFileNameA(info.dli_fbase, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return std::string();
    return std::string(path, length);
}

} // namespace platform::os
