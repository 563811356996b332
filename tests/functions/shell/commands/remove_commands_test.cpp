// The shell commands that delete and create: rm, rmext, rmwild, rm_old, rmdir and md.
#include "command_test.h"
#include "support/folder_swap.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <utime.h>

namespace {

using shelltest::CommandTest;
using shelltest::Lines;

namespace fs = std::filesystem;

// Sets the file's last write time.
void Touch(const std::string& path, std::time_t when) {
    const utimbuf times{when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

struct Case {
    const char* line;
    int want;
    Lines gone; // paths that no longer exist afterwards
    Lines kept; // paths that still exist
};

class RemoveTest : public CommandTest {
protected:
    void Check(const Case& c) {
        EXPECT_EQ(Run(c.line), c.want) << c.line;
        for (const std::string& path : c.gone)
            EXPECT_FALSE(Exists(path)) << c.line << ": " << path;
        for (const std::string& path : c.kept)
            EXPECT_TRUE(Exists(path)) << c.line << ": " << path;
    }
};

TEST_F(RemoveTest, RmRmextAndRmwild) {
    Write("f.txt", "x");
    Write("with blank.txt", "x");
    fs::create_directory("empty");
    Write("full/f.txt", "x");
    Write("outside/f.txt", "x");
    fs::create_directory_symlink("outside", "link");
    Write("x/doc.dwg", "x");
    Write("x/doc.bak", "x");
    Write("x/doc", "x");
    Write("x/other.dwg", "x");
    Write("w/a.txt", "x");
    Write("w/b.log", "x");
    Write("w/sub/c.txt", "x");
    const Case kCases[] = {
        {"rm(f.txt)", 0, {"f.txt"}, {}},
        {"rm(\"with blank.txt\")", 0, {"with blank.txt"}, {}},
        {"rm(empty)", 0, {"empty"}, {}},
        {"rm(full)", -1, {}, {"full/f.txt"}},
        {"rm(missing.txt)", -1, {}, {}},
        {"rm()", -1, {}, {}},
        {"rm(\"\")", -1, {}, {}},
        // A link is deleted as the link; its folder and the folder's files stay.
        {"rm(link)", 0, {"link"}, {"outside/f.txt"}},
        {"rmext(x\\doc.dwg)", 0, {"x/doc.dwg", "x/doc.bak", "x/doc"}, {"x/other.dwg"}},
        {"rmext(x/doc.dwg)", -1, {}, {"x/other.dwg"}},
        {"rmext()", -1, {}, {}},
        // Only the files of the one folder: its subfolder and their files stay.
        {"rmwild(w/*)", 0, {"w/a.txt", "w/b.log"}, {"w/sub/c.txt"}},
        {"rmwild(w/*)", -1, {}, {"w/sub/c.txt"}},
        {"rmwild()", -1, {}, {}},
    };
    for (const Case& c : kCases)
        Check(c);
}

TEST_F(RemoveTest, RmOldDeletesFilesWrittenBeforeMidnightMinusTheDays) {
    const std::time_t now = std::time(nullptr);
    const std::time_t midnight = now - now % 86400;
    const auto before = [midnight](int days) { return midnight - days * 86400 - 60; };
    const auto after = [midnight](int days) { return midnight - days * 86400 + 3600; };
    const struct {
        const char* path;
        std::time_t written;
    } kFiles[] = {
        {"o/two.log", before(2)},           {"o/recent.log", after(2)},
        {"o/two.txt", before(2)},           {"here.log", before(2)},
        {"o/b/thousand.log", before(1000)}, {"o/b/young.log", after(1000)},
    };
    for (const auto& file : kFiles) {
        Write(file.path, "x");
        Touch(file.path, file.written);
    }
    const Case kCases[] = {
        // 0 days count as 2, and so does no number.
        {"rm_old(0 o/*.log)", 0, {"o/two.log"}, {"o/recent.log", "o/two.txt"}},
        {"rm_old(no-number *.log)", 0, {"here.log"}, {}},
        // 5000 days count as 1000.
        {"rm_old(5000 o\\b\\*.log)", 0, {"o/b/thousand.log"}, {"o/b/young.log"}},
        {"rm_old(999 o/b/*.log)", 0, {"o/b/young.log"}, {}},
        {"rm_old(5)", -2, {}, {}},
        {"rm_old()", -2, {}, {}},
        {"rm_old(\"\" o/*.log)", -2, {}, {"o/recent.log"}},
    };
    for (const Case& c : kCases)
        Check(c);
}

TEST_F(RemoveTest, RmdirAndMd) {
    Write("f.txt", "x");
    fs::create_directory("empty");
    fs::create_directory("with blank");
    Write("full/f.txt", "x");
    Write("tree/a.txt", "x");
    Write("tree/b/c/d.txt", "x");
    fs::create_directory("tree/e");
    Write("outside/kept.txt", "x");
    Write("outside/inner/kept.txt", "x");
    Write("alone.txt", "x");
    fs::create_directory_symlink("../../outside", "tree/b/to-outside");
    fs::create_symlink("../alone.txt", "tree/to-file");
    fs::create_symlink("nowhere", "tree/dangling");
    fs::create_directory_symlink("outside", "dirlink");
    const Lines outside = {"outside/kept.txt", "outside/inner/kept.txt", "alone.txt"};
    const Case kCases[] = {
        {"rmdir(f.txt)", 2, {}, {"f.txt"}},
        {"rmdir(missing)", 2, {}, {}},
        {"rmdir()", -1, {}, {}},
        {"rmdir(\"\")", -1, {}, {}},
        {"rmdir(-s)", 2, {}, {}}, // "-s" without a name after it is the name
        {"rmdir(empty)", 0, {"empty"}, {}},
        {"rmdir(\"with blank\")", 0, {"with blank"}, {}},
        {"rmdir(full)", -1, {}, {"full/f.txt"}},
        // A link to a folder is no folder of its own: neither it nor its folder is touched.
        {"rmdir(-s dirlink)", 2, {}, {"dirlink", "outside/kept.txt"}},
        {"rmdir(-s dirlink/)", 2, {}, {"dirlink", "outside/kept.txt"}},
        // The tree goes with its links; what they point to stays.
        {"rmdir(-s tree\\)", 0, {"tree"}, outside},
        {"rmdir(-s full)", 0, {"full"}, {}},
        {"md(a/b/c/)", 0, {}, {"a/b/c"}},
        {"md(\"x y\\z\")", 0, {"x y/z"}, {"x y"}},
        {"md(a/b/c/)", 0, {}, {"a/b/c"}},
        {"md(\"\")", 0, {}, {}},
        {"md()", -1, {}, {}},
    };
    for (const Case& c : kCases) {
        Check(c);
        EXPECT_EQ(Log(4720), Lines{}) << c.line;
    }
    EXPECT_NE(Run("md(f.txt/sub/)"), 0);
    const Lines log = Log(4720);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("md(f.txt/sub/) -> ", 0), 0u) << log[0];

    // A tree named through ".." or ending in "." is refused before anything of it goes.
    Write("dots/sub/x.txt", "x");
    for (const char* line :
         {"rmdir(-s dots/sub/..)", "rmdir(-s dots/.)", "rmdir(-s dots/sub/../sub)"}) {
        EXPECT_EQ(Run(line), -1) << line;
        EXPECT_TRUE(fs::exists("dots/sub/x.txt")) << line;
        const Lines refused = Log(4720);
        EXPECT_TRUE(!refused.empty() &&
                    refused.back().find("through \"..\" or ending in \".\"") != std::string::npos)
            << line;
    }
    // A "." inside names the same folder.
    EXPECT_EQ(Run("rmdir(-s ./dots/./sub)"), 0);
    EXPECT_FALSE(fs::exists("dots/sub"));
}

// Another process that swaps a folder of the tree for a link to a folder outside, once the walk
// judged it or while the walk is inside it, makes it remove nothing through the link: the walk
// does not enter the link, or goes on in the folder it entered, leaves the link, and says so.
TEST_F(RemoveTest, RmdirTreeFollowsNoFolderSwappedForALink) {
    using testsupport::FolderSwap;
    for (const FolderSwap::When when :
         {FolderSwap::When::OnceLookedAt, FolderSwap::When::WhileInside}) {
        const bool inside = when == FolderSwap::When::WhileInside;
        SCOPED_TRACE(inside ? "swapped while the walk is inside" : "swapped once judged");
        Write("tree/d/f.txt", "x");
        Write("outside/f.txt", "kept");
        const FolderSwap swap(when, "tree/d", "aside", "outside", "f.txt");
        EXPECT_EQ(Run("rmdir(-s tree)"), -1);
        ASSERT_TRUE(swap.Swapped());
        EXPECT_EQ(Read("outside/f.txt"), "kept");
        EXPECT_TRUE(fs::is_symlink("tree/d"));
        EXPECT_EQ(Exists("aside/f.txt"), !inside);
        EXPECT_EQ(Log(4720), (Lines{"rmdir(-s ...): \"tree/d\" not removed: it changed while "
                                    "the tree was removed",
                                    "rmdir(-s ...): \"tree\" not removed: Directory not empty"}));
        fs::remove_all("tree");
        fs::remove_all("aside");
    }
}

} // namespace
