#include "platform/os/file_in_use.h"

#include "platform/os/file_status.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {

namespace {

// Whether a lock of another open file description covers any byte of the file.
bool LockedElsewhere(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    probe.l_pid = 0;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}

// Whether a descriptor of a process under /proc names the device and inode; the probe's own
// descriptor is skipped.
bool OpenInSomeProcess(dev_t device, ino_t inode, int ownFd) {
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr)
        return false;
    const std::string self = std::to_string(::getpid());
    bool found = false;
    while (!found) {
        const dirent* process = ::readdir(processes);
        if (process == nullptr)
            break;
        if (process->d_name[0] < '0' || process->d_name[0] > '9')
            continue;
        const std::string fdDir = std::string("/proc/") + process->d_name + "/fd";
        DIR* descriptors = ::opendir(fdDir.c_str());
        if (descriptors == nullptr)
            continue; // not ours to inspect, or gone meanwhile
        const bool isSelf = self == process->d_name;
        while (const dirent* entry = ::readdir(descriptors)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            if (isSelf && std::to_string(ownFd) == entry->d_name)
                continue;
            struct stat st {};
            const std::string link = fdDir + "/" + entry->d_name;
            if (::stat(link.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode) {
                found = true;
                break;
            }
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return found;
}

} // namespace

bool IsFileInUse(const char* path) {
    const int fd = OpenRegularForReading(path);
    if (fd < 0)
        return errno != ENOENT;
    struct stat st {};
    bool inUse = LockedElsewhere(fd);
    if (!inUse && ::fstat(fd, &st) == 0)
        inUse = OpenInSomeProcess(st.st_dev, st.st_ino, fd);
    ::close(fd);
    return inUse;
}

} // namespace platform::os
