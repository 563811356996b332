#include "platform/os/current_dir.h"

#include "platform/os/disk_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    std::error_code error;
    const std::string current =
        platform::os::SystemName(std::filesystem::current_path(error).string());
    if (error || current.empty())
        return 0;
    const DWORD length = static_cast<DWORD>(current.size());
    if (!buffer || size <= length)
        return length + 1;
    std::memcpy(buffer, current.c_str(), length + 1);
    return length;
}

BOOL SetCurrentDirectoryA(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return FALSE;
    }
    return platform::os::OnDisk(path, -1, [](const char* disk) { return chdir(disk); }) == 0
               ? TRUE
               : FALSE;
}
