#include "platform/os/file_info.h"

#include "platform/os/native_path.h"

#include <cerrno>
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

} // namespace

bool GetFileData(const char* path, FileData& data) {
    if (!path)
        return false;
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    struct statx st {};
    bool broken = false;
    if (statx(AT_FDCWD, path, 0, mask, &st) != 0) {
        // A link whose target is gone is still an entry of its directory.
        if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, mask, &st) != 0)
            return false;
        broken = true;
    }
    data.name = FileNamePart(path);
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

bool SetReadOnlyAttribute(const char* path, bool readOnly) {
    struct stat st {};
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    if (stat(path, &st) != 0)
        return false;
    const mode_t mode = readOnly ? st.st_mode & ~S_IWUSR : st.st_mode | S_IWUSR;
    return chmod(path, mode & 07777) == 0;
}

} // namespace platform::os
