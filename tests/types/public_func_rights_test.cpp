/*
 * Checks how public_func_rights turns letters into a bit mask: c is 0x1, r 0x2, w 0x4, d 0x8 and x
 * 0x4000.
 */
#include "types/public_func_rights.h"

#include <gtest/gtest.h>

namespace {

TEST(PublicFuncRights, Letters) {
    struct Case {
        const char* letters;
        std::uint32_t want;
    };
    // A c in tenth place still counts, in eleventh place it does not.
    const Case cases[] = {
        {"r,w,x", 0x4006},
        {"RRRRR", 0x2},
        {"RRRRW", 0x2},
        {"cRwD", 0xF},
        {"  \tx", 0x4000},
        {"--------- c", 0},
        {"---------c", 0x1},
        {"abcdefghijklmnopqrstuvwx", 0x9},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(public_func_rights(c.letters), c.want) << (c.letters ? c.letters : "(null)");
}

} // namespace
