#include "platform/os/process_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

std::int64_t g_testNow = 0;
std::int64_t TestNow() {
    return g_testNow;
}

TEST(ProcessClockTest, CountsMillisecondsForwardFromTheStart) {
    const auto before = std::chrono::steady_clock::now();
    const std::int64_t first = platform::os::ProcessMilliseconds();
    EXPECT_GE(first, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::int64_t second = platform::os::ProcessMilliseconds();
    const auto around =
        std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_GE(second - first, 20);
    // At most the time that passed around the two readings, whole milliseconds each.
    EXPECT_LE(second - first, around.count() + 1);
}

TEST(ProcessClockTest, AReplacedSourceAnswersUntilItIsTakenBack) {
    // Values beyond 32 bits stay as they are: the clock does not wrap.
    g_testNow = 0x1'0000'0005LL;
    platform::os::SetProcessClockSource(&TestNow);
    EXPECT_EQ(platform::os::ProcessMilliseconds(), 0x1'0000'0005LL);
    g_testNow += 7;
    EXPECT_EQ(platform::os::ProcessMilliseconds(), 0x1'0000'000CLL);
    platform::os::SetProcessClockSource(nullptr);
    EXPECT_LT(platform::os::ProcessMilliseconds(), 0x1'0000'0000LL);
}

} // namespace
