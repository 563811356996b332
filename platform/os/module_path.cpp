#include "platform/os/module_path.h"

#include "platform/os/disk_path.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform::os {
namespace {

// One loaded object as the dynamic loader lists it.
struct LoadedObject {
    void* base = nullptr; // lowest address of its mapping, as dladdr's dli_fbase
    std::string name;     // the loader's name for it; empty for the executable
    bool executable = false;
};

std::vector<LoadedObject> ListLoadedObjects() {
    std::vector<LoadedObject> objects;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* list = static_cast<std::vector<LoadedObject>*>(data);
            LoadedObject object;
            const long page = sysconf(_SC_PAGESIZE);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_LOAD)
                    continue;
                const ElfW(Addr) start = (info->dlpi_addr + info->dlpi_phdr[i].p_vaddr) &
                                         ~static_cast<ElfW(Addr)>(page - 1);
                if (!object.base || start < reinterpret_cast<ElfW(Addr)>(object.base))
                    object.base = reinterpret_cast<void*>(start);
            }
            object.name = info->dlpi_name ? info->dlpi_name : "";
            // The loader lists the executable first.
            object.executable = list->empty();
            list->push_back(std::move(object));
            return 0;
        },
        &objects);
    return objects;
}

std::string ExecutablePath() {
    char path[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// The file mapped at address, from the process's memory map: a full path even when the object
// was loaded by a relative name.
std::string MappedFilePath(const void* address) {
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return {};
    std::string found;
    char line[PATH_MAX + 128];
    const auto wanted = reinterpret_cast<unsigned long>(address);
    while (found.empty() && std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        int path_at = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &path_at) < 2 ||
            wanted < start || wanted >= end || line[path_at] != '/')
            continue;
        found = line + path_at;
        found.erase(found.find_last_not_of('\n') + 1);
    }
    std::fclose(maps);
    return found;
}

bool IsDlopenHandleOf(HMODULE module, const LoadedObject& object) {
    if (!object.executable && object.name.empty())
        return false; // the kernel's vdso: no file, no handle
    // RTLD_NOLOAD hands back the object's handle only when it is loaded already.
    void* handle =
        dlopen(object.executable ? nullptr : object.name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return handle == module;
}

std::string ModulePath(HMODULE module) {
    if (!module)
        return ExecutablePath();
    // List first, then ask the loader: dlopen must not run inside dl_iterate_phdr.
    const std::vector<LoadedObject> objects = ListLoadedObjects();
    for (const LoadedObject& object : objects) {
        if (object.base != module && !IsDlopenHandleOf(module, object))
            continue;
        if (object.executable)
            return ExecutablePath();
        return object.name.starts_with('/') ? object.name : MappedFilePath(object.base);
    }
    return {};
}

} // namespace
} // namespace platform::os

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    const std::string path = platform::os::SystemName(platform::os::ModulePath(module));
    if (path.empty())
        return 0;
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
