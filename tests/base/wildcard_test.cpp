#include "base/wildcard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Wildcard, Wildmatch) {
    struct Case {
        const char* text;
        int length; // -1: the whole text
        const char* pattern;
        int want;
    };
    const Case kCases[] = {
        {"anything", -1, "", 0},
        {"anything", -1, "*", 0},
        {"anything", -1, "***", 0},
        {"", -1, "", 0},
        {"", -1, "?", -1},
        {"xxabcxx", -1, "abc", 0}, // not anchored at either end
        {"xABCx", -1, "abc", 0},   // lower-case pattern letters match upper-case text
        {"xabcx", -1, "ABC", -1},  // but not the reverse
        {"abc", -1, "a*c", 0},
        {"cba", -1, "a*c", -1},
        {"a1c", -1, "a?c", 0},
        {"ac", -1, "a?c", -1},
        {"abxcd", -1, "ab*cd", 0},
        {"abcd", -1, "abc*bcd", -1}, // segments do not overlap
        {"ab", -1, "abc", -1},
        {"abcdef", 3, "def", -1}, // the length bounds the text
        {"abcdef", 3, "a*c", 0},
        {"DRAWING.DWG", -1, "*.dwg", 0},
        {"\xC4rger", -1, "\xE4rger", 0}, // the case rule reaches ANSI umlauts too
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.text << " ~ " << c.pattern << " length=" << c.length);
        const int length = c.length < 0 ? static_cast<int>(strlen(c.text)) : c.length;
        EXPECT_EQ(wildmatch(c.text, length, c.pattern), c.want);
    }
}

TEST(Wildcard, WildFind) {
    const char* text = "xxabcxx";
    EXPECT_EQ(wild_find(text, 7, "abc", 3), text + 5);
    EXPECT_EQ(wild_find(text, 7, "a?c", 3), text + 5);
    EXPECT_EQ(wild_find(text, 7, "abd", 3), nullptr);
    EXPECT_EQ(wild_find(text, 2, "xxa", 3), nullptr); // shorter than the segment
    EXPECT_EQ(wild_find(text, 7, "xx", 2), text + 2); // the first place wins
}

} // namespace
