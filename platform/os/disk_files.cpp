#include "platform/os/disk_files.h"

#include "platform/os/disk_path.h"
#include "platform/os/tree_removal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform::os {
namespace {

// Whether both paths on disk lead to one entry (links not followed).
bool SameEntry(const char* a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::lstat(a, &first) == 0 && ::lstat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

std::FILE* OpenFile(const char* name, const char* mode) {
    const auto open = [mode](const char* path) { return std::fopen(path, mode); };
    // "w" and "a" make the file when it is missing.
    if (mode != nullptr && (mode[0] == 'w' || mode[0] == 'a'))
        return Making<std::FILE*>(name, nullptr, open);
    return OnDisk<std::FILE*>(name, nullptr, open);
}

int OpenFileDescriptor(const char* name, int flags, mode_t mode) {
    const auto open = [flags, mode](const char* path) { return ::open(path, flags, mode); };
    return (flags & O_CREAT) != 0 ? Making(name, -1, open) : OnDisk(name, -1, open);
}

int OpenFileToRead(const char* name) {
    const int fd = OpenFileDescriptor(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat status {};
    const int error = fstat(fd, &status) != 0             ? errno
                      : S_ISDIR(status.st_mode)           ? EISDIR
                      : !S_ISREG(status.st_mode)          ? EINVAL
                      : fcntl(fd, F_SETFL, O_RDONLY) != 0 ? errno
                                                          : 0;
    if (error == 0)
        return fd;
    ::close(fd);
    errno = error;
    return -1;
}

int FileStat(const char* name, struct stat& status, bool followLinks) {
    return OnDisk(name, -1, [&status, followLinks](const char* path) {
        return followLinks ? ::stat(path, &status) : ::lstat(path, &status);
    });
}

int FileAccess(const char* name, int mode) {
    return OnDisk(name, -1, [mode](const char* path) { return ::access(path, mode); });
}

int ChangeMode(const char* name, mode_t mode) {
    return OnDisk(name, -1, [mode](const char* path) { return ::chmod(path, mode); });
}

int RemoveFile(const char* name) {
    return OnDisk(name, -1, [](const char* path) { return std::remove(path); });
}

int UnlinkFile(const char* name) {
    return OnDisk(name, -1, [](const char* path) { return ::unlink(path); });
}

int RemoveDirectory(const char* name) {
    return OnDisk(name, -1, [](const char* path) { return ::rmdir(path); });
}

int RemoveFolderTree(const char* name) {
    struct stat status {};
    if (FileStat(name, status, false) == 0 && !S_ISDIR(status.st_mode))
        return UnlinkFile(name);
    return RemoveFolderAndEntries(name);
}

int MakeDirectory(const char* name, mode_t mode) {
    return Making(name, -1, [mode](const char* path) { return ::mkdir(path, mode); });
}

int RenameFile(const char* from, const char* to) {
    const std::string written = WrittenDiskPath(to);
    const std::string found = DiskPath(to);
    if (written.empty() || found.empty())
        return -1;
    return OnDisk(from, -1, [&](const char* path) {
        // A target that is the source in another case gives the source that case.
        const std::string& target = found != written && SameEntry(path, found) ? written : found;
        return std::rename(path, target.c_str());
    });
}

bool FolderEntries(const char* name, std::vector<std::string>& entries) {
    entries.clear();
    DIR* dir = OnDisk<DIR*>(name, nullptr, [](const char* path) { return opendir(path); });
    if (dir == nullptr)
        return false;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            entries.push_back(SystemName(entry->d_name));
    }
    closedir(dir);
    return true;
}

std::string ResolvedPath(const char* name) {
    const std::unique_ptr<char, void (*)(void*)> resolved(
        OnDisk<char*>(name, nullptr, [](const char* path) { return realpath(path, nullptr); }),
        std::free);
    return resolved ? SystemName(resolved.get()) : std::string();
}

} // namespace platform::os
