#include "platform/os/process_list.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace platform::os {
namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The target of the executable link; empty when it cannot be read (another user's process, a
// kernel thread, a process that has ended).
std::string ExecutablePath(const std::string& directory) {
    char target[PATH_MAX + 1];
    const ssize_t n = readlink((directory + "/exe").c_str(), target, PATH_MAX);
    if (n <= 0)
        return {};
    std::string path(target, static_cast<std::size_t>(n));
    // A program file replaced or removed since the start keeps its old name with a mark.
    if (path.ends_with(kDeletedMark))
        path.resize(path.size() - kDeletedMark.size());
    return path;
}

// argv[0] of the process; empty for kernel threads, which have no command line.
std::string FirstArgument(const std::string& directory) {
    std::ifstream file(directory + "/cmdline", std::ios::binary);
    std::string first;
    std::getline(file, first, '\0');
    return first;
}

std::string NameIn(const std::string& directory) {
    std::string path = ExecutablePath(directory);
    if (path.empty())
        path = FirstArgument(directory);
    return path.empty() ? std::string() : FileNameOf(path);
}

// The process id a directory name stands for; 0 for any other entry.
DWORD IdOf(const char* name) {
    if (*name < '1' || *name > '9')
        return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long id = std::strtoul(name, &end, 10);
    return *end == '\0' && errno == 0 && id <= INT_MAX ? static_cast<DWORD>(id) : 0;
}

} // namespace

bool ListProcesses(std::vector<ProcessEntry>& processes, const std::string& root) {
    processes.clear();
    DIR* directory = opendir(root.c_str());
    if (!directory)
        return false;
    while (const dirent* entry = readdir(directory)) {
        const DWORD id = IdOf(entry->d_name);
        if (id == 0)
            continue;
        std::string name = NameIn(root + "/" + entry->d_name);
        if (!name.empty())
            processes.push_back({id, std::move(name)});
    }
    closedir(directory);
    std::sort(processes.begin(), processes.end(), [](const ProcessEntry& a, const ProcessEntry& b) {
        return a.processId < b.processId;
    });
    return true;
}

std::string ProcessName(DWORD processId, const std::string& root) {
    return NameIn(root + "/" + std::to_string(processId));
}

long ProcessRealUserId(DWORD processId, const std::string& root) {
    std::ifstream status(root + "/" + std::to_string(processId) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // "Uid:" real, effective, saved and file-system user id.
        if (line.starts_with("Uid:")) {
            char* end = nullptr;
            const long uid = std::strtol(line.c_str() + 4, &end, 10);
            return end != line.c_str() + 4 ? uid : -1;
        }
    }
    return -1;
}

DWORD ProcessParentId(DWORD processId, const std::string& root) {
    std::ifstream status(root + "/" + std::to_string(processId) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("PPid:")) {
            char* end = nullptr;
            const unsigned long parent = std::strtoul(line.c_str() + 5, &end, 10);
            return end != line.c_str() + 5 ? static_cast<DWORD>(parent) : 0;
        }
    }
    return 0;
}

bool ProcessListAvailable() {
    return access("/proc/self/stat", R_OK) == 0;
}

} // namespace platform::os
