#include "base/shipped_texts.h"

#include "platform/os/module_path.h"

#include <climits>
#include <dlfcn.h>

namespace base {
namespace {

// The language of the shipped texts when none is chosen.
constexpr const char* kDefaultLanguagePostfix = "de";

// The directory of a module's file, without a trailing separator; empty when it is unknown.
std::string DirectoryOf(HMODULE module) {
    char path[PATH_MAX];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return std::string();
    const std::string file(path, length);
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

std::string FindShippedUtexPathList() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ShippedUtexPathList), &info))
        return std::string();
    const std::string module = DirectoryOf(info.dli_fbase);
    if (module.empty())
        return std::string();
    const std::string etc = module + "/etc";
    return DirectoryOf(nullptr) + ";" + etc + "/txt." + kDefaultLanguagePostfix + ";" + etc +
           "/txt;" + etc + ";" + module;
}

} // namespace

std::string ShippedUtexPathList() {
    // The module and the executable stay where they were loaded from: the list is made once, and
    // never destroyed, so that what ends while the process exits may still ask.
    static const std::string* const list = new std::string(FindShippedUtexPathList());
    return *list;
}

} // namespace base
