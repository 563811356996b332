#include "base/file_replace.h"

#include "platform/os/disk_files.h"
#include "platform/os/path_case.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {
namespace {

// The file that a write to path changes: path itself, or the target of a symbolic link.
bool resolve_target(const char* path, std::string& target) {
    struct stat link;
    if (platform::os::FileStat(path, link, false) != 0 || !S_ISLNK(link.st_mode)) {
        // The file as it is named on disk, so that the new contents replace it.
        std::optional<std::string> found = platform::os::FindPathAsFarAsItGoes(path);
        if (!found)
            return false;
        target = std::move(*found);
        return true;
    }
    target = platform::os::ResolvedPath(path);
    return !target.empty();
}

// Creates a new temporary file beside target; -1 (errno set) when none can be made.
int create_temporary(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + ".~" + std::to_string(getpid()) + "." + std::to_string(counter++);
        const int fd = platform::os::OpenFileDescriptor(
            temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

bool ReplaceFileContents(const char* path, std::string_view text) {
    std::string target;
    if (path == nullptr || !resolve_target(path, target))
        return false;
    struct stat old;
    const bool exists = platform::os::FileStat(target.c_str(), old) == 0;
    std::string temporary;
    int fd = create_temporary(target, temporary);
    if (fd < 0)
        return false;
    // Mode first, before any contents, so a private file never shows its new text to others.
    // The owner is kept only where the process may give the file away; otherwise it is ours.
    bool ok = !exists || fchmod(fd, old.st_mode & 07777) == 0;
    if (ok && exists && fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
        ok = false;
    ok = ok && write_all(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && platform::os::RenameFile(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        platform::os::UnlinkFile(temporary.c_str());
        errno = error;
    }
    return ok;
}

} // namespace base
