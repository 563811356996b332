#include "base/file_ops.h"

#include "base/heap_text.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(FileOps, IsDir) {
    fs::create_directory("d");
    WriteFile("f", "x");
    struct Case {
        const char* path;
        int want;
    };
    for (const Case& c : {Case{"d", 0}, Case{"d/", 0}, Case{".\\d", 0}, Case{"f", -2},
                          Case{"missing", -1}, Case{"", -1}, Case{nullptr, -1}}) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(f_isdir(c.path), c.want);
    }
}

TEST(FileOps, MakePathCreatesMissingDirectories) {
    struct Case {
        const char* path;
        int want;
        const char* made; // a directory that exists afterwards
    };
    const Case kCases[] = {
        {"file.txt", 0, nullptr},   {"/file", 0, nullptr},       {"c:file", 0, nullptr},
        {"a/b/c/file", 0, "a/b/c"}, {"a/b/c/other", 0, "a/b/c"}, {"x\\y\\file", 0, "x/y"},
        {"d:/e/", 0, "d:/e"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(f_mkpath(c.path), c.want);
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(c.made));
        }
    }
    EXPECT_FALSE(fs::exists("c:file"));
    EXPECT_FALSE(fs::exists("file.txt"));
}

TEST(FileOps, MakePathRefusesAFileInTheWay) {
    fs::create_directory("a");
    WriteFile("a/b", "a file");
    EXPECT_EQ(f_mkpath("a/b/c/file"), -2);
    EXPECT_EQ(f_mkpath("a/b/file"), -2);
    EXPECT_EQ(ReadFile("a/b"), "a file");
    EXPECT_FALSE(fs::exists("a/b/c"));
}

TEST(FileOps, ReadAllAddsThreeNuls) {
    WriteFile("three", "abc");
    WriteFile("empty", "");
    char* text = f_readall("three");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::memcmp(text, "abc\0\0\0", 6), 0);
    mem_free(text);
    EXPECT_EQ(f_readall("empty"), nullptr);
    EXPECT_EQ(f_readall("missing"), nullptr);
    EXPECT_EQ(f_readall(" "), nullptr);
    fs::create_directory("dir");
    EXPECT_EQ(f_readall("dir"), nullptr);
    EXPECT_STREQ(f_version("three"), "");
}

TEST(FileOps, CopyOverwritesAndMakesTheTargetWritable) {
    WriteFile("src", "new text");
    chmod("src", 0444);
    WriteFile("dst", "old and longer text");
    ASSERT_EQ(f_copy("src", "dst"), 0);
    EXPECT_EQ(ReadFile("dst"), "new text");
    struct stat st {};
    ASSERT_EQ(stat("dst", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // The copy keeps the source's modification time.
    struct stat source {};
    ASSERT_EQ(stat("src", &source), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, source.st_mtim.tv_sec);

    fs::create_directory("dir");
    ASSERT_EQ(f_copy("src", "dir\\copy"), 0);
    EXPECT_EQ(ReadFile("dir/copy"), "new text");
    EXPECT_EQ(f_copy("missing", "dst"), ENOENT);
    EXPECT_EQ(f_copy("src", "nodir/dst"), ENOENT);
    EXPECT_EQ(f_copy("", "dst"), -1);
    EXPECT_EQ(f_copy("src", nullptr), -1);
}

TEST(FileOps, CopyOntoTheSameFileIsRefused) {
    WriteFile("same", "keep");
    fs::create_directory("dir");
    link("same", "dir/hard");
    for (const char* target : {"same", "./same", "dir/../same", ".\\same", "dir/hard"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(f_copy("same", target), -1);
        EXPECT_EQ(ReadFile("same"), "keep");
    }
}

TEST(FileOps, MoveReplacesTheTarget) {
    WriteFile("a", "moved");
    WriteFile("b", "replaced");
    ASSERT_EQ(f_move("a", "b"), 0);
    EXPECT_FALSE(fs::exists("a"));
    EXPECT_EQ(ReadFile("b"), "moved");

    EXPECT_EQ(f_move("b", "./b"), 0);
    EXPECT_EQ(ReadFile("b"), "moved");
    // Onto another hard link of its file: only the target's name is left.
    ASSERT_EQ(link("b", "hard"), 0);
    EXPECT_EQ(f_move("hard", "b"), 0);
    EXPECT_FALSE(fs::exists("hard"));
    EXPECT_EQ(ReadFile("b"), "moved");
    EXPECT_EQ(f_move("missing", "c"), -1);
    EXPECT_EQ(f_move("b", " "), -1);
    EXPECT_EQ(f_move("b", "nodir/c"), ENOENT);
    EXPECT_EQ(ReadFile("b"), "moved");

    fs::create_directory("dir");
    std::FILE* log = std::tmpfile();
    ASSERT_EQ(ft_move("b", "dir\\c", log), 0);
    EXPECT_EQ(ReadFile("dir/c"), "moved");
    EXPECT_NE(ft_move("missing", "dir/d", log), 0);
    std::rewind(log);
    char line[100] = {};
    ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
    EXPECT_STREQ(line, "mv b dir\\c\n");
    EXPECT_EQ(std::fgets(line, sizeof line, log), nullptr);
    std::fclose(log);
}

// A move that could copy but not delete its source did not happen: -5 and the 8909 lines.
TEST(FileOps, MoveWhoseSourceStaysIsAFailure) {
    chmod(".", 0777);
    fs::create_directory("ro");
    fs::create_directory("out");
    WriteFile("ro/a.txt", "data");
    chmod("ro", 0555);
    chmod("out", 0777);
    EXPECT_EQ(testsupport::RunUnprivileged([] { return f_move("ro/a.txt", "out/a.txt"); }), -5);
    chmod("ro", 0755);
    EXPECT_EQ(ReadFile("ro/a.txt"), "data");
    EXPECT_EQ(ReadFile("out/a.txt"), "data");
    const std::string log = ReadFile("errlog.err");
    EXPECT_NE(log.find("f_move(): nach out/a.txt erfolgreich kopiert; ro/a.txt konnte nicht "
                       "gel\xf6scht werden (bleibt erhalten)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("f_move(): ro/a.txt -> out/a.txt fehlgeschlagen"), std::string::npos);
    EXPECT_EQ(log.find("als erfolgreich"), std::string::npos);
}

} // namespace
