#pragma once
// File status and opening for the file tests and file lists of scripts: size, whole-second
// modification time and the file's identity through stat, and a read-only open that refuses
// anything but a regular file without blocking. Paths are the system's names (disk_path.h). Any
// thread; failures leave errno set.

#include <cstdint>

namespace platform::os {

struct FileStatus {
    std::int64_t size = 0;
    std::int64_t modified = 0; // seconds since 1970, UTC
    // Together they name the file itself, whatever path leads to it.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// The status of path (links followed); false when it cannot be examined.
bool GetFileStatus(const char* path, FileStatus& status);
// A descriptor of path open for reading, or -1: a missing file gives ENOENT, a path that is not a
// regular file EISDIR (it counts as one that cannot be opened). The caller closes it.
int OpenRegularForReading(const char* path);

} // namespace platform::os
