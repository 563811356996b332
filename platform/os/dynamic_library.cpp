#include "platform/os/dynamic_library.h"

#include "platform/os/last_error.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <strings.h>

namespace {

thread_local std::string t_loadErrorText;

} // namespace

HMODULE LoadLibrary(const char* name) {
    if (name == nullptr) {
        SetLastError(EINVAL);
        t_loadErrorText = std::strerror(EINVAL);
        return nullptr;
    }
    errno = 0;
    HMODULE module = dlopen(platform::os::LibraryFileName(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const int code = errno != 0 ? errno : ENOEXEC;
        const char* text = dlerror();
        t_loadErrorText = text != nullptr ? text : std::strerror(code);
        SetLastError(static_cast<DWORD>(code));
    }
    return module;
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr || name == nullptr)
        return nullptr;
    return dlsym(module, name);
}

BOOL FreeLibrary(HMODULE module) {
    return module != nullptr && dlclose(module) == 0 ? TRUE : FALSE;
}

namespace platform::os {

std::string LibraryFileName(const char* name) {
    std::string file = name != nullptr ? name : "";
    constexpr std::size_t kSuffix = 4; // ".dll"
    if (file.size() >= kSuffix && strcasecmp(file.c_str() + file.size() - kSuffix, ".dll") == 0)
        file.replace(file.size() - kSuffix, kSuffix, ".so");
    return file;
}

std::string LoadLibraryErrorText() {
    return t_loadErrorText;
}

} // namespace platform::os
