// Reading menu files: a large menu is read in time that grows with its size, its items in order.
#include "support/temp_dir.h"
#include "types/module_mnu.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

// The processor time this thread has used, in seconds: unlike the wall clock, other processes of
// a loaded machine do not add to it.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST(MenuFileReadTest, ALargeMenuIsReadInTimeThatGrowsWithItsSize) {
    // 40,000 items of two entries each: a reader that looked for each new id among all items
    // before it took seconds; one that finds it by its id takes a few milliseconds.
    constexpr int kItems = 40000;
    std::string file = "[Main]\n";
    for (int i = 0; i < kItems; ++i) {
        const std::string id = std::to_string(i);
        file += "func_" + id + "=___Return_0\ninfo_" + id + "=Item " + id + "\n";
    }
    // Keys of an earlier id, in another case, fill that item.
    file += "TOOLTIP_7=seven\n";
    testsupport::WriteFile("large.mnu", file);

    const double start = ThreadSeconds();
    CModuleMnu module(nullptr);
    ASSERT_EQ(module.OpenMenuFile("large.mnu"), 0);
    const double seconds = ThreadSeconds() - start;
    EXPECT_LT(seconds, 2.0);

    const auto menu = module.GetMenus().find("MAIN");
    ASSERT_NE(menu, module.GetMenus().end());
    ASSERT_EQ(menu->second.size(), static_cast<size_t>(kItems));
    for (const int i : {0, 7, 12345, kItems - 1}) {
        const CMnuItem& item = menu->second[static_cast<size_t>(i)];
        EXPECT_EQ(item.id, "_" + std::to_string(i));
        EXPECT_EQ(item.func, "___Return_0") << item.id;
        EXPECT_EQ(item.info, "Item " + std::to_string(i)) << item.id;
        EXPECT_EQ(item.tooltip, i == 7 ? "seven" : "") << item.id;
    }
}

} // namespace
