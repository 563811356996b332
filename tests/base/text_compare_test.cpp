#include "base/text_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCompare, PathComparison) {
    struct Case {
        const char* a;
        const char* b;
        int n;
        bool equal;
    };
    const Case kCases[] = {
        {"C:/Temp/A", "c:\\temp\\a", -1, true},
        {"dir\\sub/file", "DIR/SUB\\FILE", -1, true},
        {"abc", "abd", 2, true},
        {"abc", "abd", 3, false},
        {"abc", "abd", 0, true},
        {"abc", "ab", -1, false},
        {"ab", "abc", -1, false},
        {"ab", "abc", 2, true},
        {"", "", -1, true},
        {"\xE4", "\xC4", -1, false}, // only ASCII letters are compared without case
        {"a/", "a.", -1, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " n=" << c.n);
        EXPECT_EQ(pathnicmp(c.a, c.b, c.n) == 0, c.equal);
        if (c.n < 0) {
            EXPECT_EQ(pathicmp(c.a, c.b) == 0, c.equal);
        }
    }
}

TEST(TextCompare, PathComparisonWithNull) {
    EXPECT_EQ(pathicmp(nullptr, "a"), -1);
    EXPECT_EQ(pathicmp("a", nullptr), -1);
    EXPECT_EQ(pathicmp(nullptr, nullptr), 0);
    EXPECT_EQ(pathnicmp(nullptr, "", 0), -1);
}

TEST(TextCompare, PathComparisonStopsAfter32760Characters) {
    const std::string a = std::string(32760, 'x') + "a";
    const std::string b = std::string(32760, 'x') + "b";
    EXPECT_EQ(pathicmp(a.c_str(), b.c_str()), 0);
    EXPECT_NE(pathnicmp(a.c_str(), b.c_str(), 32761), 0);
}

TEST(TextCompare, OemCaseConversion) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    const Case kCases[] = {
        {"abc xyz 09", "ABC XYZ 09"},
        {"\x84\x94\x81", "\x8E\x99\x9A"},         // code page 437 umlauts
        {"\xE4\xF6\xFC\xC4", "\xE4\xF6\xFC\xC4"}, // ANSI umlauts stay
        {"@[`{", "@[`{"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.lower);
        std::string buf = c.lower;
        EXPECT_EQ(strupr_oem(buf.data()), buf.data());
        EXPECT_EQ(buf, c.upper);
        buf = c.upper;
        strlwr_oem(buf.data());
        EXPECT_EQ(buf, c.lower);
    }
}

TEST(TextCompare, OemCaseConversionHonoursCount) {
    std::string buf = "abcd";
    strupr_oem_n(buf.data(), 2);
    EXPECT_EQ(buf, "ABcd");
    strlwr_oem_n(buf.data(), 1);
    EXPECT_EQ(buf, "aBcd");
    strupr_oem_n(buf.data(), 0);
    EXPECT_EQ(buf, "aBcd");
    EXPECT_EQ(strupr_oem(nullptr), nullptr);
    strlwr_oem(nullptr);
}

} // namespace
