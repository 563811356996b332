#include "base/vtl_log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>

namespace {

TEST(VTLLog, AppendsTimeAndMessageLines) {
    CVTLLog log("export.log");
    EXPECT_EQ(log.Log("%d records", 12), 0);
    EXPECT_EQ(log.Log("done"), 0);
    const std::string text = testsupport::ReadFile("export.log");
    const std::string time = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4})";
    EXPECT_TRUE(std::regex_match(text, std::regex(time + " : 12 records\n" + time + " : done\n")))
        << text;
}

TEST(VTLLog, NoNameOrUnopenableFile) {
    EXPECT_EQ(CVTLLog(nullptr).Log("x"), -1);
    EXPECT_EQ(CVTLLog("").Log("x"), -1);
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));

    EXPECT_EQ(CVTLLog("missing/import.log").Log("x"), ENOENT);
    std::filesystem::create_directory("import.log");
    EXPECT_EQ(CVTLLog("import.log").Log("x"), EISDIR);
}

} // namespace
