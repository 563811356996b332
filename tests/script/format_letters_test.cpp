#include "script/format_letters.h"
#include "script/locale_date_settings.h"
#include "script/path_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string apply(std::string value, const char* format) {
    fmt_apply(value, format);
    return value;
}

TEST(FormatLetters, Apply) {
    struct Case {
        const char* value;
        const char* format;
        const char* want;
    };
    const Case kCases[] = {
        {"abc\x84", "A", "ABC\x8e"},
        {"ABC\x99\xc4", "a", "abc\x94\xc4"},
        {"\xe4\xf6\xfc\xe0\x9a\x9c\xff\xdf\xf7x", "B", "\xc4\xd6\xdc\xc0\x8a\x8c\x9f\xdf\xf7X"},
        {"\xc4\xd7\x8e Q", "b", "\xe4\xd7\x9e q"},
        {"\x84\x94\x81\xe1", "c", "\xe4\xf6\xfc\xdf"},
        {"\xe4\xf6\xfc\xdf", "C", "\x84\x94\x81\xe1"},
        {" \t x \r\n", "r", " \t x"},
        {" \t x \r\n", "l", "x \r\n"},
        {" \t x \r\n", "t", "x"},
        {"a\nb", "NL0", "a\nb"},
        {"a\nb\n", "NL1", "a b "},
        {"a\nb\r\nc", "NL2", "a\r\nb\r\nc"},
        {"abcdef", "s2", "cdef"},
        {"abcdef", "s2:3A", "CDE"},
        {"abcdef", "s2: 3", "cde"},
        {"abc", "s", "abc"},
        {"a/b\\c", "\\", "a\\b\\c"},
        {"a/b", "|+", "a\\b\\"},
        {"", "|+", "\\"},
        {"a\\", "\\+", "a\\"},
        {"a/b/", "|-", "a\\b"},
        {"a\\b\\", "/-", "a/b"},
        {"  C:/x  ", "t|+", "C:\\x\\"},
        {"c:/dir/\xe4.txt", "|B", "C:\\DIR\\\xc4.TXT"},
        {"x.dwg.001", "e", "dwg.001"},
        {"dir/x.y.z", "F", "x.y"},
        {"file", "p", ""},
        {"C:file.txt", "p", "C:"},
        {"-5", "++", "-4"},
        {"abc", "--", "-1"},
        {"", "v0", "0"},
        {"  ", "v0", "0"},
        {"a (b c) 'd e'", "v0", "3"},
        {"a (b c) 'd e'", "v2", "(b c)"},
        {"a (b c) 'd e'", "v3", "d e"},
        {"a (b c) 'd e'", "V3", "'d e'"},
        {"a b c d", "v2.3", "b c"},
        {"a b c d", "v3.1", ""},
        {"a b c d", "v3.0", "c d"},
        {"1e3", "n.1", "1000.0"},
        {"x", "n5.1", "  0.0"},
        {"2.5", "n-6.1|", "2.5   "},
        {"20091231", "d6d8", "091231"},
        {"0930", "T5T8", "09:30"},
        {"2009123", "d10", "2009123"},
        {"abc", "Q", "abc"},
        {"a\"b\\c\td\ne\rf", "Q", "a\\\"b\\\\c\\td\\ne\\rf"},
        {"abc", "?A", "abc"},
        {"abc", " A", "ABC"},
    };
    script::set_locale_date_settings(script::LocaleDateSettings{});
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.value) + " : " + c.format);
        EXPECT_EQ(apply(c.value, c.format), c.want);
    }
}

TEST(FormatLetters, SkipReadsOnlyTheGrammar) {
    struct Case {
        const char* format;
        size_t length;
    };
    const Case kCases[] = {
        {"t-none", 1},  {"P-x", 0},       {"v-x", 1},      {"v2.3-x", 4},
        {"d10-x", 3},   {"d1-x", 1},      {"D8D6d", 5},    {"s1:1-x", 4},
        {"s-x", 0},     {"t|- ta -x", 7}, {"T8T5TSTx", 6}, {"NL2NL3", 3},
        {"n08.2-x", 5}, {"nx", 0},        {"++--+", 4},    {"AaBbrltcCpfFeSQX", 16},
        {"\\+/-|", 5},  {"", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(fmt_skip(c.format), c.format + c.length);
    }
}

TEST(FormatLetters, Growth) {
    struct Case {
        const char* value;
        const char* format;
        size_t growth;
    };
    const Case kCases[] = {
        {"abc", "AtP", 0},
        {"20091231", "d10", 2},
        {"2009123", "d10", 2},
        {"20091231", "d8", 0},
        {"093015", "T8", 2},
        {"0930", "T5", 0},
        {"20091231093015", "TS", 5},
        {"a\nb\n", "NL2", 2},
        {"x", "\\+", 1},
        {"x", "/-", 1},
        {"", "v0", 1},
        {"ab", "v0", 2},
        {"abc", "v0", 0},
        {"99", "++", 1},
        {"3.5", "n08.2", 5},
        {"a\"b\\", "Q", 2},
        {"abc", "S", 252},
    };
    script::set_locale_date_settings(script::LocaleDateSettings{});
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.value) + " : " + c.format);
        EXPECT_EQ(fmt_growth(c.value, c.format), c.growth);
    }
}

// Heap values are formatted in place within the room their growth announces.
TEST(FormatLetters, InPlaceStaysInsideItsBlock) {
    const char* const kFormats[] = {"t|+", "|B", "NL2",    "Q",  "d10",      "TS",
                                    "T5",  "++", "n012.3", "v0", "T5s0:4T5", "D"};
    const char* const kValues[] = {"", "1", "0930", "20091231093015", " a/b\n\"c\" ", "999"};
    for (const char* format : kFormats)
        for (const char* value : kValues) {
            SCOPED_TRACE(std::string(value) + " : " + format);
            const size_t room = std::strlen(value) + fmt_growth(value, format) + 2;
            std::vector<char> block(room + 8, '#');
            std::memcpy(block.data(), value, std::strlen(value) + 1);
            fmt_apply(block.data(), format);
            EXPECT_LT(std::strlen(block.data()), room);
            EXPECT_EQ(std::string(block.data() + room, 8), "########");
            EXPECT_EQ(block.data(), apply(value, format).substr(0, std::strlen(block.data())));
        }
}

// A value formatted where it stands (case, trim and separator letters applied directly, the rest
// handed to a full run) comes out as the in-place form, which runs every letter one by one.
TEST(FormatLetters, DirectLettersAgreeWithAFullRun) {
    const char* const kFormats[] = {
        "A",    "a",     "B",   "b",   "c",  "C",   "r",      "l",    "t",     "\\",
        "|",    "/",     "\\+", "|-",  "/+", "/-",  " t  A ", "tA|+", "AaBbC", "t/-s1:3A",
        "|+v2", "lNL1r", "/+Q", "Bd6", ")A", "A)B", "l-x",    "A\tB", "?A",    "r++"};
    const char* const kValues[] = {"",  " ",        " a/b\\c ", "ABC\x99\xc4\x84\x94\x81",
                                   "/", "x\ny\r\n", "20091231", " 12 "};
    script::set_locale_date_settings(script::LocaleDateSettings{});
    for (const char* format : kFormats)
        for (const char* value : kValues) {
            SCOPED_TRACE(std::string(value) + " : " + format);
            std::vector<char> block(std::strlen(value) + fmt_growth(value, format) + 2);
            std::memcpy(block.data(), value, std::strlen(value) + 1);
            fmt_apply(block.data(), format);
            EXPECT_EQ(apply(value, format), block.data());
        }
}

// Each Q doubles the backslashes: a run stops at the letter that would pass its limit, and the
// growth then announces a value one byte beyond it.
TEST(FormatLetters, RunsStopAtTheirLimit) {
    struct Case {
        const char* value;
        const char* format;
        size_t limit;
        bool fits;
        const char* want; // what fmt_apply leaves
        size_t growth;
    };
    const Case kCases[] = {
        {"\\", "QQQ", 8, true, "\\\\\\\\\\\\\\\\", 7}, {"\\", "QQQQ", 8, false, "", 8},
        {"a\nb\n", "NL2NL2", 5, false, "", 2},         {"abcdef", "s1:2", 3, true, "bc", 0},
        {"abcdef", "A", 3, true, "ABCDEF", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.value) + " : " + c.format);
        std::string value = c.value;
        EXPECT_EQ(fmt_apply(value, c.format, c.limit), c.fits);
        EXPECT_EQ(value, c.want);
        EXPECT_EQ(fmt_growth(c.value, c.format, c.limit), c.growth);
    }
    // Without a limit of their own, forty doublings end quickly, and in place nothing changes.
    const std::string doubling(40, 'Q');
    EXPECT_EQ(fmt_growth("\\", doubling.c_str()), kFormatValueLimit);
    std::string value = "\\";
    EXPECT_FALSE(fmt_apply(value, doubling.c_str()));
    char block[] = "C:\\x";
    fmt_apply(block, doubling.c_str());
    EXPECT_STREQ(block, "C:\\x");
}

TEST(PathDir, CutsBehindTheLastSeparator) {
    struct Case {
        const char* path;
        const char* want;
    };
    const Case kCases[] = {
        {"file.txt", ""}, {"C:file.txt", "C:"}, {"a/b\\c", "a/b\\"}, {"/", "/"}, {"", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        char buffer[32];
        EXPECT_STREQ(pathdir(buffer, c.path), c.want);
        std::strcpy(buffer, c.path);
        EXPECT_STREQ(pathdir(buffer, buffer), c.want);
    }
}

} // namespace
