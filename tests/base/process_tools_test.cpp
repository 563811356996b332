#include "base/process_tools.h"

#include "helper_process.h"
#include "platform/os/module_path.h"
#include "platform/os/wait_result.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::Lines;
using testsupport::ReadFile;

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(ProcessTools, FindsAProcessByItsWholeName) {
    const std::string helper = testhelper::UniqueHelper("run");
    const std::string name = FileName(helper);
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(is_process_running(name.c_str()), 1);

    const PROCESS_INFORMATION info = testhelper::StartSleeper(helper, 30000);
    ASSERT_TRUE(testhelper::WaitForName(static_cast<pid_t>(info.dwProcessId), name));
    EXPECT_EQ(is_process_running(name.c_str()), 0);
    EXPECT_EQ(is_process_running(upper.c_str()), 0);
    EXPECT_EQ(is_process_running(name.substr(0, name.size() - 1).c_str()), 1); // a prefix
    EXPECT_EQ(is_process_running(""), -10);
    EXPECT_EQ(is_process_running(nullptr), -10);
    EXPECT_EQ(ProcessTools::Init(), 0);

    TerminateProcess(info.hProcess, 255);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    EXPECT_EQ(is_process_running(name.c_str()), 1);
}

TEST(ProcessTools, KillsEveryProcessOfTheName) {
    const std::string helper = testhelper::UniqueHelper("twice");
    const std::string name = FileName(helper);
    const PROCESS_INFORMATION first = testhelper::StartSleeper(helper, 30000);
    const PROCESS_INFORMATION second = testhelper::StartSleeper(helper, 30000);
    ASSERT_TRUE(testhelper::WaitForName(static_cast<pid_t>(first.dwProcessId), name));
    ASSERT_TRUE(testhelper::WaitForName(static_cast<pid_t>(second.dwProcessId), name));

    EXPECT_EQ(killProcessbyName("nothing-runs-by-this-name"), 0);
    EXPECT_EQ(killProcessbyName(name.c_str()), 0);
    EXPECT_EQ(WaitForSingleObject(first.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(CountOf(ReadFile("errlog.err"),
                      "killProcessbyName(): Process \"" + name + "\" successfully killed!"),
              2);
    CloseHandle(first.hProcess);
    CloseHandle(second.hProcess);

    // A full path counts by its file-name part.
    const PROCESS_INFORMATION third = testhelper::StartSleeper(helper, 30000);
    ASSERT_TRUE(testhelper::WaitForName(static_cast<pid_t>(third.dwProcessId), name));
    EXPECT_EQ(kill_process_by_name(("C:\\programs\\" + name).c_str()), 0);
    EXPECT_EQ(WaitForSingleObject(third.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(third.hProcess);
    EXPECT_EQ(killProcessbyName(""), -10);
}

TEST(ProcessTools, KillsOnlyTheCallersOwnProcessesAndNeverItself) {
    // The caller itself under the name: not killed, not counted, not logged.
    const std::string helper = testhelper::UniqueHelper("self");
    const PROCESS_INFORMATION self = testhelper::StartSelfKiller(helper, "result.txt");
    EXPECT_EQ(WaitForSingleObject(self.hProcess, 20000), WAIT_OBJECT_0);
    CloseHandle(self.hProcess);
    EXPECT_EQ(ReadFile("result.txt"), "0");
    EXPECT_EQ(ReadFile("errlog.err").find("killProcessbyName"), std::string::npos);

    if (getuid() != 0)
        GTEST_SKIP() << "another user's process needs root to start";
    // The other user must reach the helper, and the build's module it loads.
    chmod(".", 0755);
    if (!testhelper::NobodyCanRun(helper))
        GTEST_SKIP() << "user 65534 cannot run " << helper
                     << ": a folder above the build is closed to others";
    const std::string name = FileName(helper);
    const pid_t foreign = testhelper::StartSleeperAsNobody(helper, 30000);
    ASSERT_GT(foreign, 0);
    ASSERT_TRUE(testhelper::WaitForName(foreign, name));
    const PROCESS_INFORMATION own = testhelper::StartSleeper(helper, 30000);
    ASSERT_TRUE(testhelper::WaitForName(static_cast<pid_t>(own.dwProcessId), name));

    EXPECT_EQ(killProcessbyName(name.c_str()), 0);
    EXPECT_EQ(WaitForSingleObject(own.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(own.hProcess);
    EXPECT_EQ(waitpid(foreign, nullptr, WNOHANG), 0) << "the other user's process was killed";
    EXPECT_EQ(CountOf(ReadFile("errlog.err"), "successfully killed"), 1);
    kill(foreign, SIGKILL);
    waitpid(foreign, nullptr, 0);
}

TEST(ProcessTools, WritesTheModuleList) {
    EXPECT_EQ(write_module_list("no-such-dir/modules.txt"), -1);
    EXPECT_EQ(write_module_list_stream(nullptr), -1);
    ASSERT_EQ(write_module_list("modules.txt"), 0);

    const std::vector<std::string> lines = Lines(ReadFile("modules.txt"));
    ASSERT_GE(lines.size(), 3u);
    char exe[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, exe, sizeof exe), 0u);
    char first[5000];
    std::snprintf(first, sizeof first, "0 %-40s \t", exe);
    EXPECT_EQ(lines[0], first);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("/libvantrel.so ") != std::string::npos;
    }));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(std::to_string(i) + " /", 0), 0u) << lines[i];
}

} // namespace
