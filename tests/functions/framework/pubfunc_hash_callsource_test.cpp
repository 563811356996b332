// The name hash and the call-source keywords.
#include "functions/framework/pubfunc_callsource.h"
#include "functions/framework/pubfunc_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each step doubles the hash and adds the next byte in lower case: "AB" gives 97, then 97 * 2 + 98
// = 292. Length 0 means up to the NUL, and a length beyond the NUL changes nothing. The byte 0xE4
// must count as 228, not as a negative char.
TEST(PubFuncHash, FoldsCaseAndStopsAtLengthOrNul) {
    struct Case {
        const char* text;
        int length;
        std::uint32_t want;
    };
    const Case kCases[] = {
        {"AB", 0, 292}, {"ab", 0, 292},  {"aB", 0, 292},  {"AB", 1, 97},
        {"AB", 9, 292}, {"", 0, 0},      {nullptr, 0, 0}, {"\xE4", 0, 0xE4},
        {"_", 0, 95},   {"a\0b", 3, 97}, // the NUL ends the name before the length does
    };
    for (const Case& c : kCases)
        EXPECT_EQ(pubfunc_hash(c.text, c.length), c.want)
            << (c.text ? c.text : "(null)") << " / " << c.length;
    EXPECT_EQ(pubfunc_hash("AB", 0) % kPubFuncBuckets, 7u);
    // Long names wrap at 32 bits instead of overflowing.
    const std::string longName(80, 'z');
    // Unsigned arithmetic wraps modulo 2^32, so after 80 doublings the earliest letters no longer
    // count. 'z' is lower case already and needs no folding here.
    std::uint32_t h = 0;
    for (char c : longName)
        h = h * 2 + static_cast<unsigned char>(c);
    EXPECT_EQ(pubfunc_hash(longName.c_str(), 0), h);
}

TEST(PubFuncCallSource, ConditionKeywordsExactOthersAsPrefix) {
    struct Case {
        const char* text;
        int want;
    };
    // "check_cond1x" fails because a condition keyword must be the whole text, while
    // "PopUpMenuItem 12" passes as it begins with "PopUpMenu". Case matters for both kinds.
    const Case kCases[] = {
        {"check_cond1", 0},
        {"check_cond2", 1},
        {"check_cond3", 2},
        {"check_cond1x", -1},
        {"check_cond", -1},
        {"CHECK_COND1", -1},
        {"FromToolBox", 3},
        {"PopUpMenu", 4},
        {"PopUpMenuItem 12", 4},
        {"PopUpButton", 5},
        {"PopUpBmpText", 6},
        {"ListButtonTool", 7},
        {"IniListButtonTool", 8},
        {"CheckListButtonTool!", 9},
        {"PopUp", -1},
        {"popupmenu", -1},
        {"", -1},
        {"   ", -1},
        {nullptr, -1},
        {"___Return_0", -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(pubfunc_callsource(c.text), c.want) << (c.text ? c.text : "(null)");
}

TEST(PubFuncCallSource, TheTablesOwnTextsAreKnownByAddress) {
    // Keyword and index must be inverse over the whole range; one step outside it at either end
    // gives null.
    for (int i = 0; i < kCallSourceCount; ++i) {
        ASSERT_NE(pubfunc_keyword(i), nullptr);
        EXPECT_EQ(pubfunc_callsource(pubfunc_keyword(i)), i);
    }
    EXPECT_STREQ(pubfunc_keyword(kCallSourceCheckCond1), "check_cond1");
    EXPECT_STREQ(pubfunc_keyword(kCallSourceCheckListButtonTool), "CheckListButtonTool");
    EXPECT_EQ(pubfunc_keyword(-1), nullptr);
    EXPECT_EQ(pubfunc_keyword(kCallSourceCount), nullptr);
}

} // namespace
