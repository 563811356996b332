#include "platform/os/module_list.h"

#include "platform/os/module_path.h"

#include <climits>
#include <dlfcn.h>
#include <link.h>

namespace platform::os {

std::vector<std::string> LoadedModulePaths() {
    // One address inside each loaded object; the executable's is null (its module handle).
    std::vector<const void*> addresses;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* list = static_cast<std::vector<const void*>*>(data);
            if (list->empty()) {
                list->push_back(nullptr);
                return 0;
            }
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                    list->push_back(reinterpret_cast<const void*>(info->dlpi_addr +
                                                                  info->dlpi_phdr[i].p_vaddr));
                    break;
                }
            }
            return 0;
        },
        &addresses);

    std::vector<std::string> paths;
    for (const void* address : addresses) {
        HMODULE module = nullptr;
        Dl_info object{};
        if (address && dladdr(address, &object) != 0)
            module = object.dli_fbase;
        if (address && !module)
            continue;
        char path[PATH_MAX + 1];
        const DWORD length = GetModuleFileNameA(module, path, sizeof path);
        if (length > 0 && length < sizeof path)
            paths.emplace_back(path, length);
    }
    return paths;
}

} // namespace platform::os
