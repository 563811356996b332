#include "platform/os/tick_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(TickCount, CountsMillisecondsForward) {
    const auto before = std::chrono::steady_clock::now();
    const DWORD start = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Unsigned 32-bit difference, as callers take it, so a wrap in between does no harm.
    const DWORD elapsed = GetTickCount() - start;
    const auto around =
        std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_GE(elapsed, 59u);
    // At most the time that passed around the two readings, whole milliseconds each.
    EXPECT_LE(elapsed, static_cast<DWORD>(around.count()) + 1);
}

} // namespace
