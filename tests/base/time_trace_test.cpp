#include "base/time_trace.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> EntryLines() {
    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadFile("errlog.err"));
    for (std::string line; std::getline(in, line);)
        if (line.find(":(-----)") == std::string::npos)
            lines.push_back(line.substr(24));
    return lines;
}

TEST(TimeTrace, DisabledTraceWritesNothing) {
    {
        TimeTrace trace(2019, "Selection::DoUpdate", "query", 0x1000, 0x0FFF);
        trace.Mark("fetch");
    }
    EXPECT_FALSE(std::filesystem::exists("errlog.err"));
}

TEST(TimeTrace, StartMarkAndEndLinesWithElapsedMilliseconds) {
    const auto before = std::chrono::steady_clock::now();
    {
        TimeTrace trace(2019, "Selection::DoUpdate", "query", 0x1000, 0x1001);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        trace.Mark("fetch");
        trace.SetText(nullptr); // keeps "fetch"
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        trace.SetText("sort");
    }
    const auto around =
        std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    const auto lines = EntryLines();
    ASSERT_EQ(lines.size(), 3u);
    std::smatch start, mark, end;
    ASSERT_TRUE(std::regex_match(
        lines[0], start,
        std::regex(R"( :\(02019\)Selection::DoUpdate :Start\((-?\d+)\) -> query, errno=0)")))
        << lines[0];
    ASSERT_TRUE(std::regex_match(
        lines[1], mark,
        std::regex(R"( :\(02019\)Selection::DoUpdate :---  \((-?\d+)\)(\d+) -> fetch, errno=0)")))
        << lines[1];
    ASSERT_TRUE(std::regex_match(
        lines[2], end,
        std::regex(R"( :\(02019\)Selection::DoUpdate :End  \((-?\d+)\)(\d+) -> sort, errno=0)")))
        << lines[2];
    EXPECT_EQ(mark[1], start[1]);
    EXPECT_EQ(end[1], start[1]);
    const long marked = std::stol(mark[2]), ended = std::stol(end[2]);
    EXPECT_GE(marked, 29);
    EXPECT_GE(ended, marked + 29);
    // At most the time that passed around the trace, whole milliseconds each.
    EXPECT_LE(ended, around.count() + 1);
}

} // namespace
