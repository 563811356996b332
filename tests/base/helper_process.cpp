#include "helper_process.h"

#include "base/process_tools.h"
#include "platform/os/process_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testhelper {
namespace {

constexpr const char* kJobVariable = "VANTREL_TEST_HELPER_JOB";

// The helper's job, done when this program starts with kJobVariable set: "sleep:<ms>" or
// "killself:<result file>".
const bool kHelperRan = [] {
    const char* job = std::getenv(kJobVariable);
    if (!job)
        return false;
    const std::string text = job;
    if (text.starts_with("sleep:")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(text.c_str() + 6)));
    } else if (text.starts_with("killself:")) {
        const std::string own = platform::os::ProcessName(static_cast<DWORD>(getpid()));
        const int result = killProcessbyName(own.c_str());
        if (std::FILE* out = std::fopen(text.c_str() + 9, "w")) {
            std::fprintf(out, "%d", result);
            std::fclose(out);
        }
    }
    _exit(0);
}();

PROCESS_INFORMATION Start(const std::string& path, const std::string& job) {
    setenv(kJobVariable, job.c_str(), 1);
    PROCESS_INFORMATION info{};
    const int result = platform::os::SpawnProcess({path}, info);
    unsetenv(kJobVariable);
    EXPECT_EQ(result, 0) << "cannot start " << path;
    return info;
}

} // namespace

std::string UniqueHelper(const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const fs::path copy = fs::current_path() / ("vtlhelper" + std::to_string(getpid()) + tag);
    std::error_code error;
    fs::create_hard_link(program, copy, error);
    if (error)
        fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    return copy.string();
}

PROCESS_INFORMATION StartSleeper(const std::string& path, int ms) {
    return Start(path, "sleep:" + std::to_string(ms));
}

pid_t StartSleeperAsNobody(const std::string& path, int ms) {
    const std::string job = std::string(kJobVariable) + "=sleep:" + std::to_string(ms);
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(1);
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        char* const envp[] = {const_cast<char*>(job.c_str()), nullptr};
        execve(path.c_str(), argv, envp);
        _exit(127);
    }
    return pid;
}

bool NobodyCanRun(const std::string& path) {
    const std::string job = std::string(kJobVariable) + "=sleep:0";
    const pid_t pid = fork();
    if (pid == 0) {
        // The loader's complaint about a module it cannot reach is the answer, not a message.
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDERR_FILENO) < 0 || setgroups(0, nullptr) != 0 ||
            setgid(65534) != 0 || setuid(65534) != 0)
            _exit(1);
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        char* const envp[] = {const_cast<char*>(job.c_str()), nullptr};
        execve(path.c_str(), argv, envp);
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

PROCESS_INFORMATION StartSelfKiller(const std::string& path, const std::string& resultPath) {
    return Start(path, "killself:" + resultPath);
}

bool WaitForName(pid_t pid, const std::string& name) {
    for (int i = 0; i < 6000; ++i) {
        if (platform::os::ProcessName(static_cast<DWORD>(pid)) == name)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace testhelper
