#include "platform/os/thread.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

TEST(Thread, IdIsTheKernelThreadIdAndDiffersBetweenThreads) {
    const DWORD main_id = GetCurrentThreadId();
    EXPECT_EQ(main_id, static_cast<DWORD>(gettid()));
    EXPECT_EQ(GetCurrentThreadId(), main_id);

    DWORD other_id = 0, other_tid = 0;
    std::thread([&] {
        other_id = GetCurrentThreadId();
        other_tid = static_cast<DWORD>(gettid());
    }).join();
    EXPECT_EQ(other_id, other_tid);
    EXPECT_NE(other_id, main_id);
}

} // namespace
