#include "platform/os/key_scan.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(KeyScan, UsLayoutKeysAndShiftStates) {
    struct Case {
        char ch;
        int want;
    };
    const Case kCases[] = {
        {'a', 0x041},  {'z', 0x05A},  {'A', 0x141},  {'0', 0x030},  {'9', 0x039},    {')', 0x130},
        {'!', 0x131},  {'(', 0x139},  {' ', 0x020},  {';', 0x0BA},  {':', 0x1BA},    {'+', 0x1BB},
        {'=', 0x0BB},  {'/', 0x0BF},  {'?', 0x1BF},  {'~', 0x1C0},  {'"', 0x1DE},    {'\\', 0x0DC},
        {'\b', 0x008}, {'\t', 0x009}, {'\r', 0x00D}, {'\n', 0x20D}, {'\x1B', 0x01B}, {'\x01', -1},
        {'\0', -1},    {'\x7F', -1},  {'\xC4', -1},  {'\xFF', -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(VkKeyScanA(c.ch), c.want)
            << "character " << int(static_cast<unsigned char>(c.ch));
}

TEST(KeyScan, EveryPrintableCharacterHasAKeyOfItsOwn) {
    std::set<SHORT> seen;
    for (char ch = ' '; ch <= '~'; ++ch) {
        const SHORT scan = VkKeyScanA(ch);
        ASSERT_NE(scan, -1) << ch;
        EXPECT_TRUE(seen.insert(scan).second) << ch << " shares its key with another character";
    }
}

} // namespace
