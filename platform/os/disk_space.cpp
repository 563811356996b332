#include "platform/os/disk_space.h"

#include "platform/os/disk_path.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace platform::os {

bool GetFreeBytesForCaller(const char* path, std::uint64_t& bytes) {
    struct statvfs vfs {};
    if (path == nullptr) {
        errno = ENOENT;
        return false;
    }
    if (OnDisk(path, -1, [&vfs](const char* disk) { return ::statvfs(disk, &vfs); }) != 0)
        return false;
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return true;
}

} // namespace platform::os
