// The file functions of the normal list: a file found as named, along a directory list or in the
// current directory, with its format; the files a pattern lists into a new named map, with "-r"
// also those of the subdirectories, each directory entered once although links lead back to the
// pattern's directory, and without the directories the user may not read; and the calls that find
// nothing.
#include "script/subst_files.h"

#include "interfaces/named_maps.h"
#include "session/vantrel_user.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Entries = INamedMaps::Entries;

class FileCalls : public testing::Test {
protected:
    void SetUp() override {
        m_session = CVANTRELUser::Create();
        for (const char* dir : {"a", "b", "data/sub/deeper", "data/dir.txt"})
            fs::create_directories(dir);
        for (const char* file :
             {"vantrel.ini", "b/x.dat", "b/with blank.txt", "data/a.txt", "data/b.dat",
              "data/sub/c.txt", "data/sub/deeper/d.txt", "data/dir.txt/e.txt"})
            testsupport::WriteFile(file, "x");
        // Links back to the pattern's directory, from itself and from below.
        fs::create_directory_symlink(".", "data/self");
        fs::create_directory_symlink("..", "data/sub/loop");
        fs::create_directory_symlink(fs::current_path() / "data", "data/sub/deeper/root");
    }
    std::string Normal(const char* text) {
        return m_session->GetSubstFuncListNormal().Substitute(nullptr, text).value_or("(none)");
    }
    // The entries of the map the call names.
    Entries Listed(const char* text) {
        const std::string name = Normal(text);
        EXPECT_TRUE(std::regex_match(name, std::regex("_M_A_P[0-9]{9}"))) << text << ": " << name;
        const Entries* map = m_session->GetNamedMaps()->FindMap(name);
        return map != nullptr ? *map : Entries{{"no map", text}};
    }

    CComPtr<CVANTRELUser> m_session;
};

TEST_F(FileCalls, AFileAsNamedAlongTheListOrInTheCurrentDirectory) {
    m_session->GetEnvironment().put("DIRS=a;b");
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"#(FindFile vantrel.ini)|#(FindFile vantrel.ini b)", "vantrel.ini|vantrel.ini"},
        {"#(FindFile  x.dat  a;b :A)|#(FindFile: x.dat $(DIRS))", "B/X.DAT|b/x.dat"},
        // The file name of a path that is not there, and empty entries of the list.
        {"#(FindFile other/x.dat ;a;;b;)|#(FindFile b\\x.dat)", "b/x.dat|b/x.dat"},
        {"#(FindFile other/vantrel.ini a)|#(FindFile \"with blank.txt\" b)",
         "vantrel.ini|b/with blank.txt"},
        // Not found, no file name, not the keyword: nothing.
        {"[#(FindFile x.dat a)][#(FindFile )][#(FindFile \"\" b)][#(FindFile)][#(FindFileX a b)]",
         "[][][][][]"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Normal(c.text), c.want) << c.text;
}

TEST_F(FileCalls, TheFilesOfAPatternInANewMap) {
    EXPECT_EQ(Listed("#(ListFiles data/*.txt)"), (Entries{{"data/a.txt", "a.txt"}}));
    const Entries recursive = {{"data/a.txt", "a.txt"},
                               {"data/dir.txt/e.txt", "dir.txt/e.txt"},
                               {"data/sub/c.txt", "sub/c.txt"},
                               {"data/sub/deeper/d.txt", "sub/deeper/d.txt"}};
    EXPECT_EQ(Listed("#(ListFiles -r data/*.txt)"), recursive);
    EXPECT_EQ(Listed("#(ListFiles: -r data\\*.txt)"), recursive);
    EXPECT_EQ(Listed("#(ListFiles data/sub/*)"), (Entries{{"data/sub/c.txt", "c.txt"}}));
    // Nothing matches, or the directory cannot be read.
    EXPECT_EQ(Listed("#(ListFiles data/*.none)"), Entries{});
    EXPECT_EQ(Listed("#(ListFiles -r missing/*.txt)"), Entries{});
    // Without a pattern: every file of the current directory.
    EXPECT_EQ(Listed("#(ListFiles )").count("vantrel.ini"), 1u);
    EXPECT_EQ(Normal("[#(ListFiles)]"), "[]");
}

TEST_F(FileCalls, DirectoriesThatCannotBeReadAreLeftOut) {
    chmod(".", 0777);
    chmod("data/sub", 0);
    // The listing as a user without root's rights: the subdirectory cannot be read.
    const int listed = testsupport::RunUnprivileged([&] {
        const auto size = [&](const char* text) {
            const Entries* map = m_session->GetNamedMaps()->FindMap(Normal(text));
            return map != nullptr ? static_cast<int>(map->size()) : -1;
        };
        return size("#(ListFiles -r data/*.txt)") * 10 + size("#(ListFiles data/sub/*)");
    });
    chmod("data/sub", 0755);
    EXPECT_EQ(listed, 20) << "data/a.txt and data/dir.txt/e.txt; nothing below data/sub";
}

} // namespace
