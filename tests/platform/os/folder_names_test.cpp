// The kept names of folders: a change made outside the process is seen by the next look-up once
// its clock tick is over, and so is one made outside within the tick of the last read, once the
// kept names' time is up; a change made through the process is seen at once.
#include "platform/os/folder_names.h"

#include "platform/os/disk_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace os = platform::os;

// Longer than a tick of the file times and than the kept names' patience with a small folder.
constexpr std::chrono::milliseconds kPastATick{60};

std::string Matches(const std::string& folder, const char* name) {
    std::vector<std::string> matches;
    if (!os::NamesIgnoringCase(folder, name, matches))
        return "(unreadable)";
    std::string joined;
    for (const std::string& match : matches)
        joined += (joined.empty() ? "" : "|") + match;
    return joined;
}

TEST(FolderNames, ChangesAreSeenByTheNextLookUp) {
    const testsupport::TempDir dir;
    const std::string f = dir.path().string() + "/f";
    fs::create_directory(f);
    testsupport::WriteFile(f + "/a.txt", "");
    EXPECT_EQ(Matches(f, "A.TXT"), "a.txt");
    EXPECT_EQ(Matches(f, "b.txt"), "");

    // Made outside within the tick of the read: seen when the kept names' time is up.
    testsupport::WriteFile(f + "/B.txt", "");
    std::this_thread::sleep_for(kPastATick);
    EXPECT_EQ(Matches(f, "b.txt"), "B.txt");
    // Made and removed outside in a later tick: seen at once.
    testsupport::WriteFile(f + "/b.TXT", "");
    fs::remove(f + "/a.txt");
    EXPECT_EQ(Matches(f + "/", "B.txt"), "B.txt|b.TXT");
    EXPECT_EQ(Matches(f, "a.txt"), "");
    // Through the process: seen at once.
    std::FILE* made = os::OpenFile((f + "/C.txt").c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_EQ(Matches(f, "c.txt"), "C.txt");
    EXPECT_EQ(os::RemoveFile((f + "/b.TXT").c_str()), 0);
    EXPECT_EQ(Matches(f, "b.txt"), "B.txt");

    EXPECT_EQ(Matches(f + "/missing", "x"), "(unreadable)");
    EXPECT_EQ(Matches(f + "/C.txt", "x"), "(unreadable)");
}

} // namespace
