#include "platform/os/process.h"

#include "platform/os/last_error.h"
#include "platform/os/process_list.h"
#include "platform/os/wait_result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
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
    for (int i = 0; i < 200 && StateOf(running.dwProcessId) != "Z"; ++i)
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
