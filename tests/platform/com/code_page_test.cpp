#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::com;

std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

TEST(CodePage, HighBlockMapsToItsUnicodeCharacters) {
    // 0x80-0x9F as the code page defines them; the five unassigned bytes as C1 controls.
    const char16_t kWant[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int b = 0x80; b <= 0x9F; ++b) {
        SCOPED_TRACE(b);
        const std::u16string wide = AnsiToWide(std::string(1, static_cast<char>(b)));
        ASSERT_EQ(wide.size(), 1u);
        EXPECT_EQ(wide[0], kWant[b - 0x80]);
        EXPECT_EQ(WideToAnsi(wide), std::string(1, static_cast<char>(b)));
    }
}

TEST(CodePage, EveryByteSurvivesEveryRoundTrip) {
    const std::string bytes = AllBytes();
    const std::u16string wide = AnsiToWide(bytes);
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80 || b > 0x9F) {
            EXPECT_EQ(wide[b], static_cast<char16_t>(b)) << b;
        }
    }
    EXPECT_EQ(WideToAnsi(wide), bytes);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(bytes)), bytes);
    BSTR bstr = AnsiToBstr(bytes);
    EXPECT_EQ(SysStringLen(bstr), 256u);
    EXPECT_EQ(BstrToAnsi(bstr), bytes);
    SysFreeString(bstr);
}

TEST(CodePage, KnownTextsInEachForm) {
    struct Case {
        std::string ansi;
        std::u16string wide;
        std::string utf8;
    };
    const Case kCases[] = {
        {"\xE4", u"\u00E4", "\xC3\xA4"},     // ä
        {"\xDF", u"\u00DF", "\xC3\x9F"},     // ß
        {"\x80", u"\u20AC", "\xE2\x82\xAC"}, // €
        {"\x9F", u"\u0178", "\xC5\xB8"},     // Ÿ
        {"\x8D", u"\u008D", "\xC2\x8D"},     // unassigned
        {"Stra\xDF"
         "e",
         u"Stra\u00DFe",
         "Stra\xC3\x9F"
         "e"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(AnsiToWide(c.ansi), c.wide);
        EXPECT_EQ(WideToAnsi(c.wide), c.ansi);
        EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
    }
}

TEST(CodePage, CharactersWithoutA1252FormBecomeQuestionMarks) {
    struct Case {
        const char* name;
        std::u16string wide;
        std::string want;
    };
    const Case kCases[] = {
        {"C1 control that 1252 uses otherwise", u"\u0080", "?"},
        {"Cyrillic", u"a\u0416b", "a?b"},
        {"surrogate pair is one character", u"x\U0001F600y", "x?y"},
        {"lone surrogate", std::u16string(1, char16_t(0xD800)), "?"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideToAnsi(c.wide), c.want);
        std::string exact = "left over";
        EXPECT_FALSE(WideToAnsiExact(c.wide, exact)) << "the exact form refuses the text";
        EXPECT_EQ(exact, "");
    }
}

TEST(CodePage, TheExactFormTakesEveryCharacterOfTheCodePage) {
    const std::string bytes = AllBytes();
    std::string exact;
    ASSERT_TRUE(WideToAnsiExact(AnsiToWide(bytes), exact));
    EXPECT_EQ(exact, bytes);
    ASSERT_TRUE(WideToAnsiExact(u"?", exact)) << "a question mark is a character of its own";
    EXPECT_EQ(exact, "?");
}

TEST(CodePage, MalformedUtf8GivesOneQuestionMarkPerByte) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string want;
    };
    const Case kCases[] = {
        {"lone continuation", "a\x80z", "a?z"}, {"cut sequence", "a\xC3", "a?"},
        {"overlong form", "\xC0\xAF", "??"},    {"encoded surrogate", "\xED\xA0\x80", "???"},
        {"outside 1252", "\xE2\x82\xAD", "?"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.want);
    }
}

TEST(CodePage, NullBstrIsTheEmptyText) {
    EXPECT_EQ(BstrToAnsi(nullptr), "");
}

} // namespace
