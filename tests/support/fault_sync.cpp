// The flushes of the C library, with the failures a test chose.
#include "support/fault_sync.h"

#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

using SyncFunction = int (*)(int);

// The rule of the living object; flushes run on any thread.
std::mutex g_mutex;
bool g_active = false;
std::string g_path;
int g_failed = 0;

// Whether the flush of the descriptor fails.
bool Fails(int fd) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_active)
        return false;
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0 || std::string(buffer, static_cast<size_t>(length)) != g_path)
        return false;
    ++g_failed;
    return true;
}

// The C library's function of that name, called unless the rule fails the flush.
int SyncUnlessFailed(const char* name, int fd) {
    if (Fails(fd)) {
        errno = EIO;
        return -1;
    }
    const auto real = reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, name));
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd);
}

} // namespace

FaultSync::FaultSync(const std::string& path) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_active)
        throw std::logic_error("one FaultSync at a time");
    g_active = true;
    std::error_code error;
    g_path = std::filesystem::canonical(path, error).string();
    if (error)
        g_path = std::filesystem::absolute(path).lexically_normal().string();
    g_failed = 0;
}

FaultSync::~FaultSync() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_active = false;
}

int FaultSync::Failed() const {
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_failed;
}

} // namespace testsupport

// Take the place of the C library's flushes in the whole program (the program's own symbols come
// first), for the callers in shared libraries too.
extern "C" int fsync(int fd) {
    return testsupport::SyncUnlessFailed("fsync", fd);
}
extern "C" int fdatasync(int fd) {
    return testsupport::SyncUnlessFailed("fdatasync", fd);
}
extern "C" int syncfs(int fd) {
    return testsupport::SyncUnlessFailed("syncfs", fd);
}
