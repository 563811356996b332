// The write of the C library, with the failures a test chose.
#include "support/fault_write.h"

#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

// The rule of the living object; writes run on any thread.
std::mutex g_mutex;
bool g_active = false;
std::string g_folder;
std::vector<std::string> g_except;
int g_seen = 0;
int g_nth = 0;
int g_error = 0;
int g_exitCode = -1;

// The path on disk of the descriptor's file ("… (deleted)" for one without a name).
std::string PathOf(int fd) {
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// Counts a write into the folder: the errno it fails with, or 0; ends the process when asked.
int Fault(int fd) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    const std::string path = PathOf(fd);
    if (!g_active || path.rfind(g_folder, 0) != 0)
        return 0;
    for (const std::string& except : g_except)
        if (path == except || path.rfind(except + "/", 0) == 0)
            return 0;
    ++g_seen;
    if (g_nth == 0 || g_seen < g_nth)
        return 0;
    if (g_exitCode >= 0)
        _exit(g_exitCode);
    return g_error;
}

} // namespace

namespace {

// The folder's absolute path with a final separator.
std::string FolderPath(const std::string& folder) {
    std::string path = std::filesystem::absolute(folder).lexically_normal().string();
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

} // namespace

FaultWrite::FaultWrite(const std::string& folder, const std::vector<std::string>& except) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_active)
        throw std::logic_error("one FaultWrite at a time");
    g_active = true;
    g_folder = FolderPath(folder);
    g_except.clear();
    for (const std::string& name : except)
        g_except.push_back(std::filesystem::absolute(name).lexically_normal().string());
    g_seen = g_nth = g_error = 0;
    g_exitCode = -1;
}

FaultWrite::~FaultWrite() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_active = false;
}

void FaultWrite::FailFrom(int nth, int error) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_seen = 0;
    g_nth = nth;
    g_error = error;
    g_exitCode = -1;
}

void FaultWrite::EndProcessAt(int nth, int exitCode) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_seen = 0;
    g_nth = nth;
    g_exitCode = exitCode;
}

int FaultWrite::Count() const {
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_seen;
}

} // namespace testsupport

// Takes the place of the C library's write in the whole program (the program's own symbols come
// first), for the callers in shared libraries too.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto real =
        reinterpret_cast<testsupport::WriteFunction>(dlsym(RTLD_NEXT, "write"));
    if (const int error = testsupport::Fault(fd)) {
        errno = error;
        return -1;
    }
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd, data, size);
}
