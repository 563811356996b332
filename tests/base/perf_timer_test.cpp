#include "base/perf_timer.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

namespace {

const std::string kTime = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4})";

std::string ReportOf(const CPerfTimer& timer) {
    char buffer[512] = {};
    std::FILE* stream = fmemopen(buffer, sizeof buffer - 1, "w");
    timer.Report(stream);
    std::fclose(stream);
    return buffer;
}

void StartAndSleep(CPerfTimer& timer, int ms) {
    timer.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(PerfTimer, ReportsTheElapsedTimeOrRunning) {
    CPerfTimer timer(1, "query");
    StartAndSleep(timer, 0);
    EXPECT_TRUE(std::regex_match(ReportOf(timer), std::regex(kTime + ": running    query\n")))
        << ReportOf(timer);
    const auto before = std::chrono::steady_clock::now();
    StartAndSleep(timer, 15);
    const DWORD elapsed = timer.Stop();
    const auto around =
        std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_GE(elapsed, 15u);
    // At most the time that passed around start and stop, whole milliseconds each.
    EXPECT_LE(elapsed, static_cast<DWORD>(around.count()) + 1);
    char expected[64];
    std::snprintf(expected, sizeof expected, ": %7ld ms step\n", static_cast<long>(elapsed));
    timer.SetName("step");
    EXPECT_TRUE(std::regex_match(ReportOf(timer), std::regex(kTime + expected))) << ReportOf(timer);
    timer.SetName(nullptr);
    EXPECT_EQ(ReportOf(timer).substr(24), std::string(expected).substr(0, 13) + "\n");
}

TEST(PerfTimer, MinMaxTimerKeepsCountSumAndExtremes) {
    CPerfMinMaxTimer timer(2, "fetch");
    EXPECT_TRUE(std::regex_match(
        ReportOf(timer),
        std::regex(kTime + ": count:    0; min:    0 ms; max:    0 ms; av1:    0 ms; av2:    0 "
                           "ms; fetch\n")));

    // Two runs give no av2; three runs give the middle one.
    DWORD runs[3];
    const int sleeps[3] = {10, 60, 20};
    for (int i = 0; i < 3; ++i) {
        StartAndSleep(timer, sleeps[i]);
        runs[i] = timer.Stop();
        EXPECT_GE(runs[i], static_cast<DWORD>(sleeps[i]));
        if (i == 1) {
            const long sum = runs[0] + runs[1];
            char two[160];
            std::snprintf(
                two, sizeof two,
                ": count:    2; min:%5ld ms; max:%5ld ms; av1:%5ld ms; av2:    0 ms; fetch\n",
                static_cast<long>(std::min(runs[0], runs[1])),
                static_cast<long>(std::max(runs[0], runs[1])), sum / 2);
            EXPECT_EQ(ReportOf(timer).substr(24), two);
        }
    }
    const DWORD low = std::min({runs[0], runs[1], runs[2]});
    const DWORD high = std::max({runs[0], runs[1], runs[2]});
    const long sum = runs[0] + runs[1] + runs[2];
    char three[160];
    std::snprintf(three, sizeof three,
                  ": count:    3; min:%5ld ms; max:%5ld ms; av1:%5ld ms; av2:%5ld ms; fetch\n",
                  static_cast<long>(low), static_cast<long>(high), sum / 3,
                  static_cast<long>(sum - low - high));
    EXPECT_EQ(ReportOf(timer).substr(24), three);
}

} // namespace
