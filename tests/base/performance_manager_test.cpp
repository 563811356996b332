#include "base/performance_manager.h"

#include "base/error_log.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using testsupport::Lines;
using testsupport::ReadFile;

TEST(PerformanceManager, HandsOutTimersOnlyForEnabledCategories) {
    CPerformanceManager manager;
    EXPECT_EQ(manager.NewTimer(0xFFFFFFFF, "off"), nullptr);
    EXPECT_EQ(manager.SetMask(4), 0u);
    EXPECT_EQ(manager.NewTimer(2, "plain"), nullptr);
    EXPECT_EQ(manager.StartMinMaxTimer(2, "minmax"), nullptr);
    CPerfTimer* plain = manager.NewTimer(4, "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetId(), 1u);

    CPerfMinMaxTimer* first = manager.StartMinMaxTimer(4, "minmax");
    ASSERT_NE(first, nullptr);
    first->Stop();
    EXPECT_EQ(manager.StartMinMaxTimer(6, "minmax"), first); // the same timer, started again
    first->Stop();
    EXPECT_EQ(first->GetId(), 2u);
    EXPECT_EQ(manager.SetMask(0), 4u);
    EXPECT_EQ(manager.StartMinMaxTimer(4, "minmax"), nullptr);
}

TEST(PerformanceManager, WritesTheLogAndStartsAgain) {
    { CPerformanceManager idle; }
    EXPECT_FALSE(std::filesystem::exists("VTLPerf.log")); // no timers, no log

    std::string headline;
    std::string version;
    std::string executable;
    const std::string header = "---------- " + product_info(headline, 0) +
                               product_info(version, 2) + product_info(executable, 10);
    {
        CPerformanceManager manager;
        manager.SetMask(6);
        manager.NewTimer(2, "never stopped")->Start();
        manager.StartMinMaxTimer(4, "repeated")->Stop();
        EXPECT_EQ(manager.WriteLog("perf.log"), 2);
        EXPECT_EQ(manager.WriteLog("perf.log"), 0); // the timers are gone

        // A name whose timer the write deleted gets a fresh timer.
        CPerfMinMaxTimer* again = manager.StartMinMaxTimer(4, "repeated");
        ASSERT_NE(again, nullptr);
        again->Stop();
        EXPECT_EQ(manager.WriteLog("no-such-dir/perf.log"), -1); // kept for the next write
    }
    const std::vector<std::string> log = Lines(ReadFile("perf.log"));
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "");
    EXPECT_EQ(log[1], header);
    EXPECT_NE(log[2].find(": running    never stopped"), std::string::npos) << log[2];
    EXPECT_NE(log[3].find(": count:    1; "), std::string::npos) << log[3];
    EXPECT_EQ(log[4], "");
    EXPECT_EQ(log[5], header);

    // The destructor wrote the fresh timer to "VTLPerf.log".
    const std::vector<std::string> destructorLog = Lines(ReadFile("VTLPerf.log"));
    ASSERT_EQ(destructorLog.size(), 3u);
    EXPECT_EQ(destructorLog[1], header);
    EXPECT_TRUE(std::regex_search(destructorLog[2], std::regex(": count:    1; .* repeated$")))
        << destructorLog[2];
}

} // namespace
