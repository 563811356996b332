// The removal of a folder with everything in it: links are removed as links and never followed,
// also when another process swaps a folder of the tree for one while the walk is inside it.
#include "platform/os/disk_files.h"
#include "platform/os/tree_removal.h"
#include "support/folder_swap.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace os = platform::os;

bool Exists(const std::string& path) {
    return fs::exists(fs::symlink_status(path));
}

void Write(const std::string& path, const std::string& text) {
    if (fs::path(path).has_parent_path())
        fs::create_directories(fs::path(path).parent_path());
    testsupport::WriteFile(path, text);
}

class TreeRemovalTest : public ::testing::Test {
protected:
    testsupport::TempDir m_dir;
};

TEST_F(TreeRemovalTest, RemovesTheTreeWithItsLinksButNothingTheyPointTo) {
    Write("outside/inner/kept.txt", "kept");
    Write("alone.txt", "kept");
    Write("tree/a.txt", "x");
    Write("tree/b/c/d.txt", "x");
    fs::create_directory("tree/e");
    Write("tree/\xff\xfe.txt", "x"); // a name the system cannot name
    fs::create_directory_symlink(fs::absolute("outside"), "tree/b/to-outside");
    fs::create_symlink(fs::absolute("alone.txt"), "tree/to-file");
    fs::create_symlink("nowhere", "tree/dangling");
    fs::create_directory_symlink("outside", "dirlink");

    struct Case {
        const char* name;
        int want; // 0, or the errno value of -1
    } const kCases[] = {
        {"dirlink", ENOTDIR}, // a link to a folder is no folder to empty
        {"alone.txt", ENOTDIR}, {"missing", ENOENT},
        {"tree/..", EINVAL},    {"TREE", 0}, // found as every name is
    };
    for (const Case& c : kCases) {
        errno = 0;
        const int result = os::RemoveFolderAndEntries(c.name);
        EXPECT_EQ(result == 0 ? 0 : errno, c.want) << c.name;
    }
    EXPECT_FALSE(Exists("tree"));
    EXPECT_TRUE(Exists("dirlink"));
    EXPECT_EQ(testsupport::ReadFile("outside/inner/kept.txt"), "kept");
    EXPECT_EQ(testsupport::ReadFile("alone.txt"), "kept");

    // The folder tree's removal of a file or a link removes that entry alone.
    EXPECT_EQ(os::RemoveFolderTree("dirlink"), 0);
    EXPECT_FALSE(Exists("dirlink"));
    EXPECT_TRUE(Exists("outside/inner/kept.txt"));
}

TEST_F(TreeRemovalTest, EntriesTheSystemCannotNameStayWhenAskedAndAreReported) {
    Write("tree/sub/\xff.txt", "x");
    Write("tree/sub/plain.txt", "x");
    std::vector<std::pair<std::string, int>> stayed;
    os::TreeRemoval how;
    how.keepUnnamed = true;
    how.stays = [&stayed](const std::string& path, int error) { stayed.emplace_back(path, error); };
    errno = 0;
    EXPECT_EQ(os::RemoveFolderAndEntries("tree", how), -1);
    EXPECT_EQ(errno, EILSEQ);
    EXPECT_EQ(stayed,
              (std::vector<std::pair<std::string, int>>{
                  {"tree/sub/?.txt", EILSEQ}, {"tree/sub", ENOTEMPTY}, {"tree", ENOTEMPTY}}));
    EXPECT_FALSE(Exists("tree/sub/plain.txt"));
    EXPECT_TRUE(Exists("tree/sub/\xff.txt"));
}

// Another process swaps a folder of the tree for a link to a folder outside, once the walk judged
// it or while the walk is inside it: the walk does not enter the link, or goes on in the folder it
// entered, and what the link points to stays.
TEST_F(TreeRemovalTest, AFolderSwappedForALinkIsNotFollowed) {
    using testsupport::FolderSwap;
    for (const bool byFolderTree : {false, true}) {
        for (const FolderSwap::When when :
             {FolderSwap::When::OnceLookedAt, FolderSwap::When::WhileInside}) {
            const bool inside = when == FolderSwap::When::WhileInside;
            SCOPED_TRACE(byFolderTree ? "RemoveFolderTree" : "RemoveFolderAndEntries");
            SCOPED_TRACE(inside ? "swapped while the walk is inside" : "swapped once judged");
            Write("tree/d/f.txt", "x");
            Write("outside/f.txt", "kept");
            const FolderSwap swap(when, "tree/d", "aside", "outside", "f.txt");
            errno = 0;
            EXPECT_EQ(byFolderTree ? os::RemoveFolderTree("tree")
                                   : os::RemoveFolderAndEntries("tree"),
                      -1);
            EXPECT_EQ(errno, ESTALE);
            ASSERT_TRUE(swap.Swapped());
            EXPECT_EQ(testsupport::ReadFile("outside/f.txt"), "kept");
            EXPECT_TRUE(fs::is_symlink("tree/d"));
            EXPECT_EQ(Exists("aside/f.txt"), !inside);
            fs::remove_all("tree");
            fs::remove_all("aside");
        }
    }
}

} // namespace
