#include "platform/os/process_list.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::WriteFile;

TEST(ProcessList, NamesProcessesByExecutableElseFirstArgument) {
    // A proc tree of our own: the names come from "exe", else from argv[0]; "comm" is never used.
    using namespace std::string_literals;
    struct Entry {
        const char* id;
        const char* exe;                    // link target, or null
        std::optional<std::string> cmdline; // none: no such file
        const char* want;                   // null: not listed
    };
    const Entry kEntries[] = {
        {"100", "/usr/bin/Editor", "/usr/bin/editor\0-x\0"s, "Editor"},
        {"101", nullptr, "/opt/tools/long-program-name\0--flag\0"s, "long-program-name"},
        {"102", "/srv/app/server (deleted)", std::nullopt, "server"},
        {"103", nullptr, ""s, nullptr},          // a kernel thread
        {"104", nullptr, std::nullopt, nullptr}, // ended while listed
        {"self", "/bin/self", std::nullopt, nullptr},
        {"0105", "/bin/lead", std::nullopt, nullptr}, // not a process id
    };
    for (const Entry& e : kEntries) {
        const fs::path directory = fs::path("proc") / e.id;
        fs::create_directories(directory);
        if (e.exe)
            fs::create_symlink(e.exe, directory / "exe");
        if (e.cmdline)
            WriteFile((directory / "cmdline").string(), *e.cmdline);
        WriteFile((directory / "comm").string(), "comm-name");
    }
    std::vector<platform::os::ProcessEntry> processes;
    ASSERT_TRUE(platform::os::ListProcesses(processes, "proc"));
    ASSERT_EQ(processes.size(), 3u);
    for (const platform::os::ProcessEntry& p : processes) {
        SCOPED_TRACE(p.processId);
        bool found = false;
        for (const Entry& e : kEntries) {
            if (e.want && std::to_string(p.processId) == e.id) {
                EXPECT_EQ(p.name, e.want);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(processes.front().processId, 100u);
    EXPECT_EQ(platform::os::ProcessName(102, "proc"), "server");
    EXPECT_EQ(platform::os::ProcessName(103, "proc"), "");
    EXPECT_FALSE(platform::os::ListProcesses(processes, "no-such-proc"));
}

TEST(ProcessList, ListsThisProcess) {
    std::vector<platform::os::ProcessEntry> processes;
    ASSERT_TRUE(platform::os::ListProcesses(processes));
    const auto self = static_cast<DWORD>(getpid());
    const std::string name = fs::read_symlink("/proc/self/exe").filename().string();
    bool found = false;
    for (const auto& p : processes)
        found = found || (p.processId == self && p.name == name);
    EXPECT_TRUE(found);
    EXPECT_EQ(platform::os::ProcessName(self), name);
    EXPECT_EQ(platform::os::ProcessRealUserId(self), static_cast<long>(getuid()));
    EXPECT_EQ(platform::os::ProcessRealUserId(0), -1);
    EXPECT_TRUE(platform::os::ProcessListAvailable());
}

} // namespace
