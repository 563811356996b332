#include "platform/os/temp_files.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(TempFiles, TheDirectoryIsTmpdirElseTheSystems) {
    setenv("TMPDIR", "/some/where", 1);
    EXPECT_EQ(platform::os::TempDirectory(), "/some/where/");
    setenv("TMPDIR", "/some/where/", 1);
    EXPECT_EQ(platform::os::TempDirectory(), "/some/where/");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(platform::os::TempDirectory(), "/tmp/");
    unsetenv("TMPDIR");
    EXPECT_EQ(platform::os::TempDirectory(), "/tmp/");
}

TEST(TempFiles, UniqueFilesAreNewAndTheUsersOnly) {
    const std::string here = fs::current_path().string();
    std::set<std::string> made;
    for (int i = 0; i < 200; ++i) {
        std::string path;
        ASSERT_TRUE(platform::os::CreateUniqueFile(here, "msg", ".msg", path));
        const std::string name = fs::path(path).filename().string();
        EXPECT_EQ(name.substr(0, 3), "msg");
        EXPECT_EQ(fs::path(path).extension(), ".msg");
        EXPECT_EQ(fs::file_size(path), 0u);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        made.insert(path);
    }
    EXPECT_EQ(made.size(), 200u);

    std::string path;
    EXPECT_FALSE(platform::os::CreateUniqueFile(here + "/missing", "msg", ".msg", path));
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
