#include "platform/os/file_copy.h"

#include "platform/os/disk_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {
namespace {

// Closes fd on every path out of the copy.
class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    // Closes now and reports a failure of the close (a write the kernel could not finish).
    int Close() {
        const int result = close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

int WriteAll(int fd, const char* data, ssize_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, data, static_cast<size_t>(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        length -= written;
    }
    return 0;
}

} // namespace

int CopyFileContents(const char* source, const char* target) {
    if (!source || !target)
        return EINVAL;
    const int in = OpenFileDescriptor(source, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    FdCloser inCloser(in);
    struct stat st {};
    if (fstat(in, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    const mode_t mode = st.st_mode & 0777;
    const int out = OpenFileDescriptor(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (out < 0)
        return errno;
    FdCloser outCloser(out);
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        if (const int error = WriteAll(out, buffer, got))
            return error;
    }
    if (fchmod(out, mode) != 0)
        return errno;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (futimens(out, times) != 0)
        return errno;
    return outCloser.Close();
}

} // namespace platform::os
