#include "platform/os/file_info.h"

#include "platform/os/disk_path.h"
#include "platform/os/native_path.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform::os {
namespace {

timespec ToTimespec(const statx_timestamp& t) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(t.tv_sec);
    ts.tv_nsec = static_cast<long>(t.tv_nsec);
    return ts;
}

// Fills data from the status of a path on disk; false, with errno set, when it cannot be read.
bool Examine(const char* diskPath, std::string name, FileData& data) {
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    struct statx st {};
    bool broken = false;
    if (statx(AT_FDCWD, diskPath, 0, mask, &st) != 0) {
        // A link whose target is gone is still an entry of its directory.
        if (statx(AT_FDCWD, diskPath, AT_SYMLINK_NOFOLLOW, mask, &st) != 0)
            return false;
        broken = true;
    }
    data.name = std::move(name);
    data.attributes = 0;
    if (S_ISDIR(st.stx_mode))
        data.attributes |= kAttributeDirectory;
    else if (broken || !S_ISREG(st.stx_mode))
        data.attributes |= kAttributeSystem;
    if (!(st.stx_mode & S_IWUSR))
        data.attributes |= kAttributeReadOnly;
    if (data.name.size() > 0 && data.name[0] == '.')
        data.attributes |= kAttributeHidden;
    data.size = static_cast<std::int64_t>(st.stx_size);
    data.lastWriteTime = ToTimespec(st.stx_mtime);
    data.creationTime = (st.stx_mask & STATX_BTIME) ? ToTimespec(st.stx_btime) : data.lastWriteTime;
    return true;
}

} // namespace

bool GetFileData(const char* path, FileData& data) {
    if (!path)
        return false;
    // The name as written first: a name that exists so costs no search.
    const std::string written = WrittenDiskPath(path);
    if (written.empty())
        return false;
    if (Examine(written.c_str(), FileNamePart(path), data))
        return true;
    if (errno != ENOENT && errno != ENOTDIR)
        return false;
    const std::string found = DiskPath(path);
    return !found.empty() && found != written && Examine(found.c_str(), FileNamePart(path), data);
}

bool GetFileDataOnDisk(const char* diskPath, FileData& data) {
    // On disk only "/" separates: a "\\" belongs to the name.
    const char* slash = std::strrchr(diskPath, '/');
    return Examine(diskPath, SystemName(slash != nullptr ? slash + 1 : diskPath), data);
}

bool SetReadOnlyAttribute(const char* path, bool readOnly) {
    struct stat st {};
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    const std::string disk = DiskPath(path);
    if (disk.empty() || stat(disk.c_str(), &st) != 0)
        return false;
    const mode_t mode = readOnly ? st.st_mode & ~S_IWUSR : st.st_mode | S_IWUSR;
    return chmod(disk.c_str(), mode & 07777) == 0;
}

} // namespace platform::os
