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
    ~FdCloser() { close(m_fd); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
};

// Writes the copy into out, with the source's times, and its mode (set-id bits dropped) as the
// mode a new target is made with; out is then committed or staged.
int WriteCopy(const char* source, const char* target, ReplacingFile& out, Link link) {
    if (!source || !target)
        return EINVAL;
    const int in = OpenFileToRead(source);
    if (in < 0)
        return errno;
    FdCloser inCloser(in);
    struct stat st {};
    if (fstat(in, &st) != 0)
        return errno;
    const mode_t mode = st.st_mode & 0777;
    if (const int error = out.Open(target, mode, link))
        return error;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        if (const int error = out.Write(buffer, static_cast<size_t>(got)))
            return error;
    }
    // A new file was made with the source's mode, less the umask and as the folder's default
    // access control list allows; a file replaced keeps its own mode, and its access control
    // list, as every replaced file does.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (futimens(out.Descriptor(), times) != 0)
        return errno;
    return 0;
}

} // namespace

int CopyFileContents(const char* source, const char* target, Link link) {
    ReplacingFile out;
    if (const int error = WriteCopy(source, target, out, link))
        return error;
    return out.Commit();
}

int StageFileCopy(const char* source, const char* target, ReplacingFile& out, Link link) {
    if (const int error = WriteCopy(source, target, out, link)) {
        out.Abandon();
        return error;
    }
    return out.Stage();
}

} // namespace platform::os
