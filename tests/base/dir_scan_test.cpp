#include "base/dir_scan.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::WriteFile;

std::vector<std::string> All(DirScan* scan) {
    std::vector<std::string> names;
    while (const char* name = dir_next(scan))
        names.push_back(name);
    return names;
}

class DirScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory("data");
        fs::create_directory("data/sub.d");
        fs::create_directory("data/zdir");
        WriteFile("data/b.txt", "");
        WriteFile("data/a.txt", "");
        WriteFile("data/C.TXT", "");
    }
};

TEST_F(DirScanTest, ModesSelectFilesOrDirectories) {
    struct Case {
        int mode;
        std::vector<std::string> want;
    };
    const std::vector<std::string> files = {"C.TXT", "a.txt", "b.txt"};
    const std::vector<std::string> dirs = {"sub.d", "zdir"};
    for (const Case& c : {Case{1, files}, Case{2, dirs}, Case{0, files}, Case{3, dirs},
                          Case{5, files}, Case{6, dirs}}) {
        SCOPED_TRACE(c.mode);
        DirScan* scan = dir_open(" data/* ", c.mode);
        ASSERT_NE(scan, nullptr);
        EXPECT_EQ(All(scan), c.want);
        EXPECT_EQ(dir_close(scan), 0);
    }
    // Case-sensitive matching; a pattern that finds only directories has no files.
    DirScan* scan = dir_open("data\\*.txt", 1);
    EXPECT_EQ(All(scan), (std::vector<std::string>{"a.txt", "b.txt"}));
    dir_close(scan);
    EXPECT_EQ(dir_open("data/*.d", 1), nullptr);
    EXPECT_EQ(dir_open("data/*.none", 1), nullptr);
    EXPECT_EQ(dir_open("", 1), nullptr);
}

TEST_F(DirScanTest, NextRewindNameAndPath) {
    DirScan* scan = dir_open("data/*.txt", 1);
    ASSERT_TRUE(dir_check(scan));
    EXPECT_STREQ(dir_name(scan, nullptr, 0), "a.txt"); // standing on the first entry
    EXPECT_STREQ(dir_next(scan), "a.txt");
    EXPECT_STREQ(dir_next(scan), "b.txt");

    char buffer[16];
    EXPECT_STREQ(dir_name(scan, buffer, 4), "b.t");
    EXPECT_EQ(dir_name(scan, buffer, 0), nullptr);
    // "data/*.txt" (10) + "b.txt" (5) + 1 = 16.
    EXPECT_STREQ(dir_path(scan, buffer, 16), "data/b.txt");
    EXPECT_EQ(dir_path(scan, buffer, 15), nullptr);
    EXPECT_STREQ(dir_path(scan, nullptr, 0), "data/b.txt");

    WriteFile("data/c.txt", "");
    EXPECT_EQ(dir_next(scan), nullptr); // the entries were read when the scan began
    EXPECT_EQ(dir_next(scan), nullptr);
    EXPECT_STREQ(dir_rewind(scan), "a.txt");
    EXPECT_EQ(All(scan), (std::vector<std::string>{"b.txt", "c.txt"}));
    EXPECT_EQ(dir_close(scan), 0);

    DirScan* here = dir_open("*", 2);
    ASSERT_NE(here, nullptr);
    EXPECT_STREQ(dir_path(here, buffer, sizeof buffer), "data");
    dir_close(here);
}

TEST_F(DirScanTest, InvalidHandles) {
    const char notAScan[16] = "not a scan";
    EXPECT_FALSE(dir_check(nullptr));
    EXPECT_FALSE(dir_check(notAScan));
    EXPECT_EQ(dir_close(nullptr), -1);
    EXPECT_EQ(dir_next(nullptr), nullptr);
    EXPECT_EQ(dir_rewind(nullptr), nullptr);
    EXPECT_EQ(dir_name(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(dir_path(nullptr, nullptr, 0), nullptr);
}

// Each thread has its own buffer behind dir_path.
TEST_F(DirScanTest, PathBufferIsPerThread) {
    DirScan* files = dir_open("data/*.txt", 1);
    DirScan* dirs = dir_open("data/*", 2);
    const char* mine = dir_path(files, nullptr, 0);
    std::string theirs;
    std::thread([&] { theirs = dir_path(dirs, nullptr, 0); }).join();
    EXPECT_STREQ(mine, "data/a.txt");
    EXPECT_EQ(theirs, "data/sub.d");
    dir_close(files);
    dir_close(dirs);
}

} // namespace
