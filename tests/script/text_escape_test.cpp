/*
 * Checks escaping into a bounded buffer, the escape of single characters and the test for
 * characters that need one. The result is the full escaped length without the NUL, even when the
 * buffer held less.
 */
#include "script/text_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextEscape, Escape) {
    struct Case {
        const char* source;
        int n;
        size_t capacity;
        const char* want;
        size_t result;
    };
    // A pair is not split: "a\nb" needs 4 characters, and with room for 3 only "a" and the NUL are
    // written.
    const Case kCases[] = {
        {"a\"b", -1, 100, "a\\\"b", 4}, {"t\tn\nr\r\\", -1, 100, "t\\tn\\nr\\r\\\\", 11},
        {"abcdef", 3, 100, "abc", 3},   {"abcdef", -1, 4, "abc", 6},
        {"a\nb", -1, 3, "a", 4},        {"a\nb", -1, 4, "a\\n", 4},
        {"abc", 0, 10, "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.source);
        char buffer[100];
        EXPECT_EQ(str_escape(c.source, c.n, buffer, c.capacity), c.result);
        EXPECT_STREQ(buffer, c.want);
        // A null buffer with capacity 0 only measures.
        EXPECT_EQ(str_escape(c.source, c.n, nullptr, 0), c.result);
    }
    EXPECT_EQ(str_escape(nullptr, -1, nullptr, 0), static_cast<size_t>(-1));
}

TEST(TextEscape, CharactersAndTests) {
    EXPECT_STREQ(str_escchar('\t'), "\\t");
    EXPECT_STREQ(str_escchar('"'), "\\\"");
    EXPECT_STREQ(str_escchar('x'), "x");
    EXPECT_STREQ(str_escchar('\xe4'), "\xe4");
    EXPECT_TRUE(str_hasesc("ab\\", 3));
    EXPECT_FALSE(str_hasesc("ab\\", 2));
    EXPECT_FALSE(str_hasesc("plain", -1));
    EXPECT_FALSE(str_hasesc(nullptr, 5));
}

} // namespace
