#include "platform/os/temp_files.h"

#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform::os {

namespace {

// Tries per call before giving up on a directory full of taken names.
constexpr int kAttempts = 1000;

// A number that differs from call to call and from process to process.
unsigned long NextUniqueNumber() {
    static std::atomic<unsigned long> counter{
        static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return counter.fetch_add(0x9E3779B1ul) ^ (static_cast<unsigned long>(getpid()) << 20);
}

} // namespace

std::string TempDirectory() {
    const char* variable = std::getenv("TMPDIR");
    std::string directory =
        variable != nullptr && *variable != '\0' ? SystemName(variable) : "/tmp";
    if (directory.back() != '/')
        directory += '/';
    return directory;
}

bool CreateUniqueFile(const std::string& directory, const std::string& prefix,
                      const std::string& extension, std::string& path) {
    std::string folder = directory;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        char unique[16];
        std::snprintf(unique, sizeof unique, "%08lX", NextUniqueNumber() & 0xFFFFFFFFul);
        const std::string candidate = folder + prefix + unique + extension;
        const int fd = OpenFileDescriptor(
            candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            path = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

} // namespace platform::os
