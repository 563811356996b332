#include "platform/os/tooltip_store.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ToolTipStore, FirstTextOfAnIdIsKeptAndEachThreadHasItsOwn) {
    EXPECT_FALSE(platform::os::FindThreadToolTip(7001).has_value());
    platform::os::AddThreadToolTip(7001, "first");
    platform::os::AddThreadToolTip(7001, "second");
    platform::os::AddThreadToolTip(7002, "");
    EXPECT_EQ(platform::os::FindThreadToolTip(7001), "first");
    EXPECT_EQ(platform::os::FindThreadToolTip(7002), "");

    std::thread([] {
        EXPECT_FALSE(platform::os::FindThreadToolTip(7001).has_value());
        platform::os::AddThreadToolTip(7001, "other thread");
        EXPECT_EQ(platform::os::FindThreadToolTip(7001), "other thread");
    }).join();
    EXPECT_EQ(platform::os::FindThreadToolTip(7001), "first");
}

} // namespace
