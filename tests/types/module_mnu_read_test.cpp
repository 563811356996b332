// Reading menu files: a large menu is read whole, its items in order (how its read time grows
// with its size is measured by bench/ini_load_bench).
#include "support/temp_dir.h"
#include "types/module_mnu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MenuFileReadTest, ALargeMenuIsReadWholeInItsOrder) {
    // 40,000 items of two entries each.
    constexpr int kItems = 40000;
    std::string file = "[Main]\n";
    for (int i = 0; i < kItems; ++i) {
        const std::string id = std::to_string(i);
        file += "func_" + id + "=___Return_0\ninfo_" + id + "=Item " + id + "\n";
    }
    // Keys of an earlier id, in another case, fill that item.
    file += "TOOLTIP_7=seven\n";
    testsupport::WriteFile("large.mnu", file);

    CModuleMnu module(nullptr);
    ASSERT_EQ(module.OpenMenuFile("large.mnu"), 0);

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
