#include "platform/os/disk_files.h"

#include "platform/os/disk_path.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform::os {

std::FILE* OpenFile(const char* name, const char* mode) {
    return OnDisk<std::FILE*>(name, nullptr,
                              [mode](const char* path) { return std::fopen(path, mode); });
}

int OpenFileDescriptor(const char* name, int flags, mode_t mode) {
    return OnDisk(name, -1, [flags, mode](const char* path) { return ::open(path, flags, mode); });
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

int MakeDirectory(const char* name, mode_t mode) {
    const std::string path = NewDiskPath(name);
    return path.empty() ? -1 : ::mkdir(path.c_str(), mode);
}

int RenameFile(const char* from, const char* to) {
    const std::string target = NewDiskPath(to);
    if (target.empty())
        return -1;
    return OnDisk(from, -1,
                  [&target](const char* path) { return std::rename(path, target.c_str()); });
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
