#include "platform/os/manual_reset_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using platform::os::ManualResetEvent;
using Clock = std::chrono::steady_clock;

TEST(ManualResetEvent, StaysSignalledUntilReset) {
    ManualResetEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    event.Set();
    // Every wait passes while it is set, not only the first.
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(ManualResetEvent, ATimedWaitEndsAfterItsTime) {
    ManualResetEvent event;
    const Clock::time_point start = Clock::now();
    // Nothing sets the event: the wait ends by its time alone, and never before it.
    EXPECT_EQ(event.Wait(60), WAIT_TIMEOUT);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));
}

TEST(ManualResetEvent, SetReleasesEveryWaiterOfAnyWait) {
    ManualResetEvent event;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (const DWORD limit : {INFINITE, DWORD{60000}, INFINITE, DWORD{60000}}) {
        waiters.emplace_back([&event, &released, limit] {
            if (event.Wait(limit) == WAIT_OBJECT_0)
                ++released;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(released.load(), 0);
    event.Set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 4);
}

} // namespace
