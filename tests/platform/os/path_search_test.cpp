// The search along folder lists: a name as written in any folder comes before a name in another
// case in an earlier one.
#include "platform/os/path_search.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(PathSearch, TheNameAsWrittenAnywhereComesBeforeAnotherCase) {
    const testsupport::TempDir dir;
    const std::string root = dir.path().string();
    for (const char* folder : {"/one", "/two", "/three"})
        fs::create_directory(root + folder);
    testsupport::WriteFile(root + "/one/Tool.so", "");
    testsupport::WriteFile(root + "/two/tool.so", "");
    testsupport::WriteFile(root + "/one/Only.so", "");
    testsupport::WriteFile(root + "/three/lib.so", "");
    const std::string one = root + "/one";
    const std::string two = root + "/two";
    const std::string three = root + "/three";
    struct Case {
        const char* name;
        std::string first;  // ";" between folders
        std::string second; // the PATH: ":" between folders
        std::string want;
    };
    const Case kCases[] = {
        {"tool.so", one + ";" + two, "", two + "/tool.so"},
        {"tool.so", one, two, two + "/tool.so"},
        {"Tool.so", two, one, one + "/Tool.so"},
        {"only.so", one + ";" + two, "", one + "/only.so"}, // only in another case
        {"LIB.so", one, two + ":" + three, three + "/LIB.so"},
        {"none.so", one + ";" + two, three, ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(platform::os::SearchAlongLists(c.name, c.first.c_str(), c.second.c_str(),
                                                 std::string::npos),
                  c.want)
            << c.name << " along " << c.first << " and " << c.second;
    }
}

} // namespace
