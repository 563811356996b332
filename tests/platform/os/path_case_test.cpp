#include "platform/os/path_case.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using platform::os::FindPathIgnoringCase;

TEST(PathCase, EachPartIsFoundWithoutRegardToCase) {
    const testsupport::TempDir dir;
    const std::string root = dir.path().string();
    std::filesystem::create_directories(root + "/Docs/sub");
    testsupport::WriteFile(root + "/Docs/sub/Report.txt", "r");
    testsupport::WriteFile(root + "/Docs/sub/a.TXT", "a");
    testsupport::WriteFile(root + "/Docs/sub/A.txt", "A");
    // A link is an entry of its directory as any other, and the path goes on through it.
    std::filesystem::create_directory_symlink("sub", root + "/Docs/Latest");
    struct Case {
        const char* path; // below the directory
        const char* want; // null: none
    };
    const Case kCases[] = {
        {"/Docs/sub/Report.txt", "/Docs/sub/Report.txt"},
        {"/docs/SUB/report.TXT", "/Docs/sub/Report.txt"},
        {"\\DOCS\\sub\\REPORT.txt", "\\Docs\\sub\\Report.txt"},
        {"/docs/./sub/../sub/report.txt", "/Docs/./sub/../sub/Report.txt"},
        {"/docs/sub/", "/Docs/sub/"},
        {"/Docs/sub/a.TXT", "/Docs/sub/a.TXT"},
        {"/Docs/sub/a.txt", nullptr},                     // two entries in other case: ambiguous
        {"/Docs/SUB/Report.txt", "/Docs/sub/Report.txt"}, // only a name in the middle
        {"/docs/latest/REPORT.txt", "/Docs/Latest/Report.txt"},
        {"/Docs/Latest/Report.txt", "/Docs/Latest/Report.txt"},
        {"/docs/sub/report.txt.bak", nullptr},
        {"/other/report.txt", nullptr},
    };
    for (const Case& c : kCases) {
        const std::optional<std::string> found = FindPathIgnoringCase(root + c.path);
        if (c.want == nullptr)
            EXPECT_FALSE(found) << c.path;
        else
            EXPECT_EQ(found.value_or("-"), root + c.want) << c.path;
    }
    EXPECT_FALSE(FindPathIgnoringCase(""));
}

} // namespace
