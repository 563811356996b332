#include "base/file_replace.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

mode_t ModeOf(const char* path) {
    struct stat status {};
    stat(path, &status);
    return status.st_mode & 07777;
}

int FilesIn(const std::filesystem::path& dir) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++count;
    return count;
}

TEST(FileReplaceTest, KeepsModeAndLeavesNoTemporaryFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("private.ini");
    WriteFile(path, "old");
    ASSERT_EQ(0, chmod(path.c_str(), 0600));
    ASSERT_TRUE(base::ReplaceFileContents(path.c_str(), "new contents"));
    EXPECT_EQ("new contents", ReadFile(path));
    EXPECT_EQ(0600u, ModeOf(path.c_str()));
    EXPECT_EQ(1, FilesIn(dir.path()));
}

TEST(FileReplaceTest, NewFileGetsTheUmaskMode) {
    testsupport::TempDir dir;
    const std::string path = dir.file("new.ini");
    const mode_t mask = umask(022);
    ASSERT_TRUE(base::ReplaceFileContents(path.c_str(), "x"));
    umask(mask);
    EXPECT_EQ(0644u, ModeOf(path.c_str()));
}

TEST(FileReplaceTest, SymbolicLinkStaysALink) {
    testsupport::TempDir dir;
    const std::string target = dir.file("real.ini");
    const std::string link = dir.file("link.ini");
    WriteFile(target, "old");
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(base::ReplaceFileContents(link.c_str(), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ("new", ReadFile(target));
}

TEST(FileReplaceTest, FailureLeavesTheOldFile) {
    testsupport::TempDir dir;
    EXPECT_FALSE(base::ReplaceFileContents(dir.file("missing/dir/x.ini").c_str(), "x"));
    const std::string blocked = dir.file("blocked.ini");
    std::filesystem::create_directory(blocked);
    EXPECT_FALSE(base::ReplaceFileContents(blocked.c_str(), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_EQ(1, FilesIn(dir.path()));
    EXPECT_FALSE(base::ReplaceFileContents(nullptr, "x"));
}

} // namespace
