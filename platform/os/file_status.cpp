/*
 * Reads a file's status by path, or opens it for reading once it proves to be a regular file.
 */
#include "platform/os/file_status.h"

#include "platform/os/disk_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {

bool GetFileStatus(const char* path, FileStatus& status) {
    struct stat st {};
    if (path == nullptr || FileStat(path, st) != 0)
        return false;
    status.size = st.st_size;
    status.modified = st.st_mtim.tv_sec;
    status.device = st.st_dev;
    status.inode = st.st_ino;
    return true;
}

int OpenRegularForReading(const char* path) {
    if (path == nullptr) {
        // A null path is reported like a missing file.
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK keeps a FIFO or a device from blocking the open; such files are refused below.
    const int fd = OpenFileDescriptor(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    // The open descriptor is checked, not the path, so a name replaced meanwhile cannot slip past.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EISDIR;
        return -1;
    }
    return fd;
}

} // namespace platform::os
