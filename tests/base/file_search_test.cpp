#include "base/file_search.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::WriteFile;

// Lists in the current directory: one/ and two/ hold the searched names.
class FileSearch : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"one", "two", "three"})
            fs::create_directory(dir);
        WriteFile("one/both.ini", "");
        WriteFile("two/both.ini", "");
        WriteFile("two/second.ini", "");
        WriteFile("three/path.ini", "");
        WriteFile("here.ini", "");
    }

    std::string Search(const char* name, const char* first, const char* second, int size = 256) {
        char result[256] = {};
        const char* found = f_search(result, name, first, second, size);
        return found ? found : "(null)";
    }
};

TEST_F(FileSearch, OrderOfCandidates) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        const char* want;
    };
    const Case kCases[] = {
        {"here.ini", "one", "two", "here.ini"},              // the name itself comes first
        {"  both.ini ", "one;two", "three", "one/both.ini"}, // trimmed; first list in order
        {"both.ini", "two;one", nullptr, "two/both.ini"},
        {"second.ini", "one;two", "three", "two/second.ini"},
        {"path.ini", "one", "x:three:two", "three/path.ini"}, // PATH is split at ":"
        {"path.ini", "one;three:two", nullptr, "(null)"},     // a ";" list is not
        {"both.ini", "one\\", nullptr, "one/both.ini"},       // no second separator
        {"both.ini", " two/ ; one", nullptr, "two/both.ini"},
        {"x/y/here.ini", "one;two", "three", "here.ini"}, // finally the bare name
        {"z/both.ini", ";two", nullptr, "two/both.ini"},
        {"missing.ini", "one;two", "three", "(null)"},
        {"", "one", "two", "(null)"},
        {nullptr, "one", "two", "(null)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(Search(c.name, c.first, c.second), c.want);
    }
}

TEST_F(FileSearch, EmptyEntryTriesTheBareName) {
    // "dir/here.ini" does not exist as given; the empty entry finds the bare name before two/.
    WriteFile("two/here.ini", "");
    EXPECT_EQ(Search("dir/here.ini", "one; ;two", nullptr), "here.ini");
    EXPECT_EQ(Search("dir/here.ini", "one;two", nullptr), "two/here.ini");
}

TEST_F(FileSearch, CandidatesThatDoNotFitArePassedOver) {
    // "one/both.ini" needs 13 characters with its NUL; the bare name is not there.
    EXPECT_EQ(Search("both.ini", "one;two", nullptr, 12), "(null)");
    EXPECT_EQ(Search("both.ini", "one;two", nullptr, 13), "one/both.ini");
    EXPECT_EQ(Search("x/here.ini", "one", nullptr, 9), "here.ini");
    EXPECT_EQ(Search("here.ini", nullptr, nullptr, 0), "(null)");
}

} // namespace
