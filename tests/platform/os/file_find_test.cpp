#include "platform/os/file_find.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::os::FileData;
using platform::os::FileNameMatches;
using platform::os::FindFiles;

TEST(FileFind, NameMatchesWildcardsWithCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case kCases[] = {
        {"doc.dwg", "doc.dwg", true},
        {"doc.dwg", "DOC.dwg", false},
        {"doc.dwg", "*.dwg", true},
        {"doc.DWG", "*.dwg", false},
        {"doc.dwg", "d?c.*", true},
        {"dc.dwg", "d?c.*", false},
        {"doc", "doc.*", true},
        {"doc.", "doc.*", true},
        {"docx", "doc.*", false},
        {"a.b.c", "*.*", true},
        {"abc", "*.*", true},
        {"abc", "*", true},
        {"", "*", true},
        {"abc", "", false},
        {"aXbXc", "a*b*c", true},
        {"aXbX", "a*b*c", false},
        {"mississippi", "*sip*", true},
        {"log.1.log", "*.log", true},
        {"[a]", "[a]", true},
        {"a", "[a]", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(FileNameMatches(c.name, c.pattern), c.matches);
    }
}

std::vector<std::string> Names(const std::vector<FileData>& found) {
    std::vector<std::string> names;
    for (const FileData& data : found)
        names.push_back(data.name);
    return names;
}

TEST(FileFind, ListsMatchesSortedWithAttributes) {
    testsupport::WriteFile("b.txt", "12345");
    testsupport::WriteFile("a.txt", "1");
    testsupport::WriteFile(".hidden.txt", "");
    testsupport::WriteFile("ro.txt", "");
    chmod("ro.txt", 0444);
    std::filesystem::create_directory("dir.txt");
    mkfifo("pipe.txt", 0644);
    symlink("gone", "broken.txt");
    testsupport::WriteFile("other.log", "");

    const std::vector<FileData> found = FindFiles("*.txt");
    EXPECT_EQ(Names(found), (std::vector<std::string>{".hidden.txt", "a.txt", "b.txt", "broken.txt",
                                                      "dir.txt", "pipe.txt", "ro.txt"}));
    struct Want {
        const char* name;
        DWORD attributes;
    };
    const Want kWant[] = {{".hidden.txt", platform::os::kAttributeHidden},
                          {"a.txt", 0},
                          {"broken.txt", platform::os::kAttributeSystem},
                          {"dir.txt", platform::os::kAttributeDirectory},
                          {"pipe.txt", platform::os::kAttributeSystem},
                          {"ro.txt", platform::os::kAttributeReadOnly}};
    for (const Want& w : kWant) {
        SCOPED_TRACE(w.name);
        for (const FileData& data : found) {
            if (data.name == w.name) {
                EXPECT_EQ(data.attributes, w.attributes);
            }
        }
    }
    EXPECT_EQ(found[2].size, 5);
    EXPECT_NE(found[2].lastWriteTime.tv_sec, 0);
    EXPECT_NE(found[2].creationTime.tv_sec, 0);

    // A directory part, "." and ".." left out, and a directory that cannot be read.
    std::filesystem::create_directory("sub");
    testsupport::WriteFile("sub/x", "");
    EXPECT_EQ(Names(FindFiles("sub/*")), std::vector<std::string>{"x"});
    EXPECT_TRUE(FindFiles("missing/*").empty());
    EXPECT_TRUE(FindFiles("*.none").empty());
}

} // namespace
