#include "platform/os/process.h"

#include "platform/os/last_error.h"
#include "platform/os/process_list.h"
#include "platform/os/wait_result.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The state letter of a process ("Z" for a zombie waiting to be reaped); empty when it is gone.
std::string StateOf(DWORD pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? "" : text.substr(close + 2, 1);
}

PROCESS_INFORMATION Sleep(const char* seconds) {
    PROCESS_INFORMATION info{};
    EXPECT_EQ(platform::os::SpawnProcess({"sleep", seconds}, info), 0);
    return info;
}

TEST(Process, WaitsForAndKillsAStartedProcess) {
    const PROCESS_INFORMATION info = Sleep("30");
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(info.hThread, nullptr);
    EXPECT_EQ(info.dwThreadId, info.dwProcessId);
    EXPECT_EQ(platform::os::ProcessName(info.dwProcessId), "sleep");

    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_TIMEOUT);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 50), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    EXPECT_EQ(WaitForInputIdle(info.hProcess, 1000), 0u);

    EXPECT_TRUE(TerminateProcess(info.hProcess, 255));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    // Reaped by the wait; the handle still names the ended process, never a later one.
    EXPECT_EQ(StateOf(info.dwProcessId), "");
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(TerminateProcess(info.hProcess, 255));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ESRCH));
    EXPECT_TRUE(CloseHandle(info.hProcess));
}

TEST(Process, ReapsAChildWhoseHandleWasClosedWhileItRan) {
    const PROCESS_INFORMATION running = Sleep("0.2");
    ASSERT_TRUE(CloseHandle(running.hProcess));
    for (int i = 0; i < 6000 && StateOf(running.dwProcessId) != "Z"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(StateOf(running.dwProcessId), "Z");
    // The next start reaps it.
    const PROCESS_INFORMATION next = Sleep("0");
    EXPECT_EQ(StateOf(running.dwProcessId), "");
    EXPECT_EQ(WaitForSingleObject(next.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(next.hProcess);
}

TEST(Process, RefusesWhatItCannotDo) {
    PROCESS_INFORMATION info{};
    EXPECT_EQ(platform::os::SpawnProcess({"no-such-program-anywhere"}, info), ENOENT);
    EXPECT_EQ(platform::os::SpawnProcess({}, info), EINVAL);
    EXPECT_EQ(info.hProcess, nullptr);

    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBADF));
    EXPECT_FALSE(TerminateProcess(nullptr, 1));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0), nullptr);

    // Another process that is no child of this one: opened, waited for, never reaped here.
    HANDLE self = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(getppid()));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(WaitForSingleObject(self, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(self));
}

// An environment block from NAME=value texts.
std::string Block(std::initializer_list<std::string> texts) {
    std::string block;
    for (const std::string& text : texts)
        block += text + '\0';
    return block + '\0';
}

// Writes an executable shell script (or a plain file when executable is false).
void WriteProgram(const std::string& path, const std::string& body, bool executable = true) {
    testsupport::WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), executable ? 0755 : 0644);
}

void WaitFor(const PROCESS_INFORMATION& info) {
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
}

// The child gets the environment block, finds its program along the block's PATH, reads an empty
// standard input, writes to /dev/null and holds no other descriptor of this process.
TEST(Process, StartsWithTheGivenEnvironmentAndNothingElseOfThisProcess) {
    testsupport::TempDir tools;
    const std::string out = std::filesystem::absolute("child.txt").string();
    // The descriptors are read before the output is redirected into the file.
    WriteProgram(tools.file("vtlprobe"),
                 "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                 "held=$([ -e /proc/$$/fd/$HELD ] && echo held || echo closed)\n"
                 "{ echo \"$MARK\"; echo \"$HOME\"; cat; echo end; echo \"$fds\";"
                 "  echo $held; } > \"$OUT\"\n");
    const int opened = open("/proc/self/exe", O_RDONLY);
    const int held = dup2(opened, 100); // inheritable, far from what the script opens
    close(opened);
    ASSERT_EQ(held, 100);
    const std::string block =
        Block({"PATH=" + tools.path().string() + ":/usr/bin:/bin", "MARK=the session's",
               "OUT=" + out, "HELD=" + std::to_string(held)});
    PROCESS_INFORMATION info{};
    ASSERT_EQ(platform::os::SpawnProcess({"vtlprobe"}, info, block.c_str()), 0);
    WaitFor(info);
    close(held);
    EXPECT_EQ(testsupport::ReadFile(out),
              "the session's\n\nend\n/dev/null\n/dev/null\n/dev/null\nclosed\n");
}

// The block's texts are the system's (code page 1252): the child reads them in UTF-8, as it
// reads the names on disk.
TEST(Process, TheEnvironmentBlockGoesOutInUtf8) {
    testsupport::TempDir tools;
    const std::string out = std::filesystem::absolute("child.txt").string();
    WriteProgram(tools.file("vtlenv"), "printf %s \"$VALUE\" > \"$OUT\"\n");
    const std::string block = Block({"PATH=" + tools.path().string() + ":/usr/bin:/bin",
                                     "VALUE=Gr\xFC\xDF"
                                     "e \x80",
                                     "OUT=" + out});
    PROCESS_INFORMATION info{};
    ASSERT_EQ(platform::os::SpawnProcess({"vtlenv"}, info, block.c_str()), 0);
    WaitFor(info);
    EXPECT_EQ(testsupport::ReadFile(out), "Gr\xC3\xBC\xC3\x9F"
                                          "e \xE2\x82\xAC");
}

TEST(Process, TheErrnoOfAFailedStart) {
    testsupport::TempDir tools;
    WriteProgram(tools.file("plain"), "exit 0\n", false);
    std::filesystem::create_directory(tools.file("folder"));
    const std::string path = Block({"PATH=" + tools.path().string()});
    struct Case {
        std::vector<std::string> argv;
        const char* environment;
        int want;
    };
    const Case kCases[] = {
        {{}, nullptr, EINVAL},
        {{""}, nullptr, ENOENT},
        {{"no-such-program-anywhere"}, nullptr, ENOENT},
        {{tools.file("no-such-program")}, nullptr, ENOENT},
        {{tools.file("folder")}, nullptr, EACCES},
        {{tools.file("plain")}, nullptr, EACCES},
        // Searched along the block's PATH, never the server's.
        {{"sleep", "0"}, path.c_str(), ENOENT},
        {{"plain"}, path.c_str(), EACCES},
        {{"folder"}, path.c_str(), EACCES},
    };
    for (const Case& c : kCases) {
        PROCESS_INFORMATION info{};
        EXPECT_EQ(platform::os::SpawnProcess(c.argv, info, c.environment), c.want)
            << (c.argv.empty() ? "(none)" : c.argv[0]);
        EXPECT_EQ(info.hProcess, nullptr);
    }
}

// The exit code of a started child once it ended, also after another wait reaped it.
DWORD ExitCodeOf(const std::vector<std::string>& argv,
                 const platform::os::SpawnOptions& options = {}) {
    PROCESS_INFORMATION info{};
    if (platform::os::SpawnProcess(argv, info, nullptr, options) != 0)
        return 0xFFFFFFFF;
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    CloseHandle(info.hProcess);
    return code;
}

TEST(Process, GivesTheExitCodeOfAStartedChild) {
    EXPECT_EQ(ExitCodeOf({"/bin/sh", "-c", "exit 3"}), 3u);
    EXPECT_EQ(ExitCodeOf({"/bin/sh", "-c", "exit 0"}), 0u);
    EXPECT_EQ(ExitCodeOf({"/bin/sh", "-c", "kill -TERM $$"}), 128u + SIGTERM);

    const PROCESS_INFORMATION running = Sleep("30");
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(running.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(TerminateProcess(running.hProcess, 255));
    EXPECT_EQ(WaitForSingleObject(running.hProcess, 30000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(running.hProcess, &code));
    EXPECT_EQ(code, 128u + SIGKILL);
    EXPECT_TRUE(CloseHandle(running.hProcess));

    // Another process's end is not this one's to see.
    HANDLE parent = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(getppid()));
    ASSERT_NE(parent, nullptr);
    EXPECT_FALSE(GetExitCodeProcess(parent, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ECHILD));
    CloseHandle(parent);
    EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
}

TEST(Process, StartsInTheWorkingDirectoryAndWithoutSearchWhenAsked) {
    testsupport::TempDir work;
    std::filesystem::create_directory("bin");
    // The program writes where it runs; it is named as this process's current directory sees it.
    WriteProgram("bin/where", "pwd > where.txt\n");
    platform::os::SpawnOptions inWork;
    inWork.workingDirectory = work.path().c_str();
    EXPECT_EQ(ExitCodeOf({"bin/where"}, inWork), 0u);
    EXPECT_EQ(testsupport::ReadFile(work.file("where.txt")), work.path().string() + "\n");

    platform::os::SpawnOptions noSearch;
    noSearch.searchPath = false;
    WriteProgram("here", "exit 5\n");
    EXPECT_EQ(ExitCodeOf({"here"}, noSearch), 5u);
    PROCESS_INFORMATION info{};
    // "sleep" is no file of the current directory, and the path is not searched for it.
    EXPECT_EQ(platform::os::SpawnProcess({"sleep", "0"}, info, nullptr, noSearch), ENOENT);
    platform::os::SpawnOptions nowhere;
    nowhere.workingDirectory = "no/such/folder";
    EXPECT_EQ(platform::os::SpawnProcess({"/bin/true"}, info, nullptr, nowhere), ENOENT);
    EXPECT_EQ(info.hProcess, nullptr);
}

TEST(Process, LeavesChildrenOfOtherCodeToIt) {
    // A child forked elsewhere: a handle of it sees the end but leaves the exit status alone.
    const pid_t forked = fork();
    if (forked == 0)
        _exit(7);
    HANDLE other = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(forked));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(WaitForSingleObject(other, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(other));
    int status = 0;
    ASSERT_EQ(waitpid(forked, &status, 0), forked);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
}

} // namespace
