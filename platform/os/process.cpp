#include "platform/os/process.h"

#include "platform/os/disk_path.h"
#include "platform/os/last_error.h"
#include "platform/os/wait_result.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

extern char** environ;

namespace {

// The pidfd calls through the system-call interface: the C library's header of this release
// declares them without C linkage.
int PidfdOpen(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

int PidfdKill(int pidfd) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0));
}

int Descriptor(HANDLE handle) {
    const auto value = reinterpret_cast<std::intptr_t>(handle);
    return value > 0 && value <= INT_MAX ? static_cast<int>(value) : -1;
}

HANDLE Handle(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

// A pidfd as a handle; descriptor 0 (a process without standard input) would read as null.
HANDLE HandleOf(int pidfd) {
    if (pidfd == 0) {
        const int moved = fcntl(pidfd, F_DUPFD_CLOEXEC, 1);
        close(pidfd);
        pidfd = moved;
    }
    return pidfd > 0 ? Handle(pidfd) : nullptr;
}

enum class ChildState { kRunning, kEnded, kGone };

// The exit code of a reaped child: its exit status, or 128 plus the signal that ended it.
DWORD ExitCodeOf(const siginfo_t& info) {
    return static_cast<DWORD>(info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status);
}

// Reaps the process when it is an ended child: kEnded with its exit code when reaped now,
// kRunning for a child that still runs, kGone for anything else (reaped before, no child of
// ours, no pidfd).
ChildState ReapIfEnded(int pidfd, DWORD& exitCode) {
    siginfo_t info{};
    if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info,
               WEXITED | WNOHANG) != 0)
        return ChildState::kGone;
    if (info.si_pid == 0)
        return ChildState::kRunning;
    exitCode = ExitCodeOf(info);
    return ChildState::kEnded;
}

// The process id behind a pidfd, from its fdinfo; 0 when it cannot be read.
pid_t PidOf(int pidfd) {
    std::FILE* info = std::fopen(("/proc/self/fdinfo/" + std::to_string(pidfd)).c_str(), "r");
    if (info == nullptr)
        return 0;
    char line[128];
    long pid = 0;
    while (std::fgets(line, sizeof line, info) != nullptr) {
        if (std::sscanf(line, "Pid: %ld", &pid) == 1)
            break;
    }
    std::fclose(info);
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// The children SpawnProcess started. Only their handles reap: a handle that OpenProcess made
// for a child some other code forked never takes that code's exit status away.
struct Children {
    std::mutex mutex;
    std::unordered_set<int> spawned;          // pidfds of started children whose handles are open
    std::unordered_map<int, DWORD> exitCodes; // of the spawned children reaped, by pidfd
    std::vector<int> orphans; // pidfds of children whose handles were closed while they ran
};

// Reaps the spawned child when it has ended and keeps its exit code; the caller holds the mutex.
// Whether it still runs.
bool ReapSpawnedLocked(Children& children, int pidfd) {
    DWORD exitCode = 0;
    const ChildState state = ReapIfEnded(pidfd, exitCode);
    if (state == ChildState::kEnded)
        children.exitCodes[pidfd] = exitCode;
    return state == ChildState::kRunning;
}

Children& TheChildren() {
    static Children* const children = new Children; // never destroyed: handles close at exit too
    return *children;
}

// Reaps the orphans that have ended; the caller holds the mutex.
void ReapOrphansLocked(Children& children) {
    std::erase_if(children.orphans, [](int pidfd) {
        DWORD exitCode = 0;
        if (ReapIfEnded(pidfd, exitCode) == ChildState::kRunning)
            return false;
        close(pidfd);
        return true;
    });
}

} // namespace

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    if (processId == 0 || processId > static_cast<DWORD>(INT_MAX)) {
        SetLastError(EINVAL);
        return nullptr;
    }
    const int pidfd = PidfdOpen(static_cast<pid_t>(processId));
    if (pidfd < 0) {
        SetLastError(errno);
        return nullptr;
    }
    return HandleOf(pidfd);
}

BOOL TerminateProcess(HANDLE process, UINT) {
    const int pidfd = Descriptor(process);
    if (pidfd < 0 || PidfdKill(pidfd) != 0) {
        SetLastError(pidfd < 0 ? EBADF : errno);
        return FALSE;
    }
    return TRUE;
}

BOOL TerminateProcessGroup(HANDLE process) {
    const int pidfd = Descriptor(process);
    if (pidfd < 0) {
        SetLastError(EBADF);
        return FALSE;
    }
    {
        // Nothing reaps a started child while the mutex is held.
        Children& children = TheChildren();
        std::lock_guard lock(children.mutex);
        if (children.spawned.contains(pidfd) && !children.exitCodes.contains(pidfd)) {
            if (const pid_t pid = PidOf(pidfd); pid > 0)
                killpg(pid, SIGKILL); // ESRCH: the child leads no group; it is killed below
        }
    }
    return TerminateProcess(process, 255);
}

DWORD WaitForSingleObject(HANDLE process, DWORD milliseconds) {
    const int pidfd = Descriptor(process);
    if (pidfd < 0) {
        SetLastError(EBADF);
        return WAIT_FAILED;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        int timeout = -1;
        if (milliseconds != INFINITE) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
        }
        pollfd entry{pidfd, POLLIN, 0};
        const int ready = poll(&entry, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (entry.revents & POLLNVAL)) {
            SetLastError(ready < 0 ? errno : EBADF);
            return WAIT_FAILED;
        }
        if (ready > 0) {
            Children& children = TheChildren();
            std::lock_guard lock(children.mutex);
            if (children.spawned.contains(pidfd))
                ReapSpawnedLocked(children, pidfd);
            return WAIT_OBJECT_0;
        }
        if (timeout != INT_MAX || Clock::now() >= deadline)
            return WAIT_TIMEOUT;
    }
}

DWORD WaitForInputIdle(HANDLE, DWORD) {
    return 0;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    const int pidfd = Descriptor(process);
    if (pidfd < 0 || exitCode == nullptr) {
        SetLastError(EBADF);
        return FALSE;
    }
    Children& children = TheChildren();
    std::lock_guard lock(children.mutex);
    if (!children.spawned.contains(pidfd)) {
        SetLastError(ECHILD);
        return FALSE;
    }
    if (ReapSpawnedLocked(children, pidfd)) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    // Ended: reaped by a wait of this module (now or before), or by other code of the process,
    // which took the exit status with it.
    const auto found = children.exitCodes.find(pidfd);
    if (found == children.exitCodes.end()) {
        SetLastError(ECHILD);
        return FALSE;
    }
    *exitCode = found->second;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    const int fd = Descriptor(handle);
    if (fd < 0) {
        SetLastError(EBADF);
        return FALSE;
    }
    Children& children = TheChildren();
    {
        std::lock_guard lock(children.mutex);
        ReapOrphansLocked(children);
        const bool spawned = children.spawned.erase(fd) != 0;
        children.exitCodes.erase(fd);
        // A started child that still runs must be reaped later; its pidfd is kept for that.
        DWORD exitCode = 0;
        if (spawned && ReapIfEnded(fd, exitCode) == ChildState::kRunning) {
            children.orphans.push_back(fd);
            return TRUE;
        }
    }
    if (close(fd) != 0) {
        SetLastError(errno);
        return FALSE;
    }
    return TRUE;
}

namespace platform::os {

namespace {

// The texts of an environment block in the file system's encoding.
std::vector<std::string> BlockTexts(const char* block) {
    std::vector<std::string> texts;
    for (const char* p = block; p != nullptr && *p != '\0'; p += std::strlen(p) + 1)
        texts.push_back(DiskText(p));
    return texts;
}

// The search path of the environment: its PATH, else the C library's default path.
std::string SearchPath(char* const* environment) {
    for (char* const* entry = environment; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "PATH=", 5) == 0)
            return *entry + 5;
    std::string path(confstr(_CS_PATH, nullptr, 0), '\0');
    if (!path.empty())
        path.resize(confstr(_CS_PATH, path.data(), path.size()) - 1);
    return path;
}

// A relative program path as the caller's current directory names it: the child resolves it
// after changing to its own working directory (callerDirectory is empty when it keeps ours).
std::string Anchored(const std::string& path, const std::string& callerDirectory) {
    if (callerDirectory.empty() || path.front() == '/')
        return path;
    return callerDirectory + "/" + path;
}

// Starts the program file, or searches a name without "/" along the environment's path the way
// the C library's execvp does: a candidate that cannot be run is passed over, and the search
// ends in EACCES when one of them existed, else in ENOENT. An empty path element is the current
// directory. 0 or the errno of the failed start.
int StartProgram(pid_t& pid, const std::string& program, bool search,
                 const std::string& callerDirectory, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const* args, char* const* environment) {
    if (program.empty())
        return ENOENT;
    if (!search || program.find('/') != std::string::npos)
        return posix_spawn(&pid, Anchored(program, callerDirectory).c_str(), actions, attributes,
                           args, environment);
    const std::string path = SearchPath(environment);
    bool denied = false;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string folder = path.substr(start, end - start);
        const std::string candidate =
            Anchored(folder.empty() ? program : folder + "/" + program, callerDirectory);
        const int result =
            posix_spawn(&pid, candidate.c_str(), actions, attributes, args, environment);
        switch (result) {
        case 0:
            return 0;
        case EACCES:
            denied = true;
            break;
        case ENOENT:
        case ENOTDIR:
        case ESTALE:
        case ENODEV:
        case ETIMEDOUT:
            break;
        default:
            return result;
        }
        if (end == path.size())
            return denied ? EACCES : ENOENT;
        start = end + 1;
    }
}

// What the child gets: /dev/null as standard input, output and error, no other descriptor.
// With an input descriptor, the child reads it as standard input instead.
void DetachDescriptors(posix_spawn_file_actions_t& actions, int input) {
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
}

} // namespace

int SpawnProcess(const std::vector<std::string>& argv, PROCESS_INFORMATION& info,
                 const char* environment, const SpawnOptions& options) {
    if (argv.empty())
        return EINVAL;
    Children& children = TheChildren();
    {
        std::lock_guard lock(children.mutex);
        ReapOrphansLocked(children);
    }
    // The program, its arguments and the folder go out in the file system's encoding.
    std::vector<std::string> diskArgv;
    for (const std::string& arg : argv)
        diskArgv.push_back(DiskText(arg));
    if (argv[0].find_first_of("/\\") != std::string::npos) {
        diskArgv[0] = DiskPath(argv[0].c_str());
        if (diskArgv[0].empty())
            return errno;
    }
    std::string workingDirectory;
    if (options.workingDirectory != nullptr && *options.workingDirectory != '\0') {
        workingDirectory = DiskPath(options.workingDirectory);
        if (workingDirectory.empty())
            return errno;
    }
    std::vector<char*> args;
    for (std::string& arg : diskArgv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<std::string> environmentTexts = BlockTexts(environment);
    std::vector<char*> entries;
    for (std::string& text : environmentTexts)
        entries.push_back(text.data());
    entries.push_back(nullptr);
    char* const* childEnvironment = environment != nullptr ? entries.data() : environ;

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.ownProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    // The input text goes into a pipe before the start: the pipe holds it whole, so the write
    // never waits for the child and never meets a reader that has gone.
    int input[2] = {-1, -1};
    if (options.standardInput != nullptr) {
        if (pipe2(input, O_CLOEXEC) != 0)
            return errno;
        const std::string& text = *options.standardInput;
        const bool written =
            write(input[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        const int writeError = errno;
        close(input[1]);
        if (!written) {
            close(input[0]);
            posix_spawnattr_destroy(&attributes);
            return writeError != 0 ? writeError : EIO;
        }
    }
    posix_spawn_file_actions_t actions;
    DetachDescriptors(actions, input[0]);
    std::string callerDirectory;
    if (!workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
        if (const std::unique_ptr<char, void (*)(void*)> current(getcwd(nullptr, 0), std::free);
            current != nullptr)
            callerDirectory = current.get();
    }
    pid_t pid = 0;
    const int result = StartProgram(pid, diskArgv[0], options.searchPath, callerDirectory, &actions,
                                    &attributes, args.data(), childEnvironment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (input[0] >= 0)
        close(input[0]);
    if (result != 0)
        return result;

    // The child is not reaped before this, so its id cannot have been taken over yet.
    const int pidfd = PidfdOpen(pid);
    HANDLE process = pidfd >= 0 ? HandleOf(pidfd) : nullptr;
    if (!process) {
        const int error = errno;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return error;
    }
    {
        std::lock_guard lock(children.mutex);
        children.spawned.insert(Descriptor(process));
    }
    info.hProcess = process;
    info.hThread = nullptr;
    info.dwProcessId = static_cast<DWORD>(pid);
    info.dwThreadId = static_cast<DWORD>(pid);
    return 0;
}

} // namespace platform::os
