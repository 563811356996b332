#include "platform/os/tick_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(TickCount, CountsMillisecondsForward) {
    const DWORD start = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Unsigned 32-bit difference, as callers take it, so a wrap in between does no harm.
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 59u);
    EXPECT_LT(elapsed, 5000u);
}

} // namespace
