#include "base/code_page_437.h"
#include "base/text_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

unsigned oem2ansi_code(unsigned c) {
    return static_cast<unsigned char>(oem2ansi_char(static_cast<char>(c)));
}
unsigned ansi2oem_code(unsigned c) {
    return static_cast<unsigned char>(ansi2oem_char(static_cast<char>(c)));
}

bool is_placeholder(unsigned c) {
    return c == '_' || c == '+' || c == '-' || c == 0xA6 || c == ' ';
}

TEST(CodePage437, CodesBelow128StayTheSame) {
    for (unsigned c = 0; c < 128; ++c) {
        EXPECT_EQ(oem2ansi_code(c), c) << std::hex << c;
        EXPECT_EQ(ansi2oem_code(c), c) << std::hex << c;
    }
}

TEST(CodePage437, TellingRows) {
    struct Case {
        unsigned oem;
        unsigned ansi;
        bool back; // the ANSI code maps back to the OEM code
    };
    const Case kCases[] = {
        {0x84, 0xE4, true},
        {0x94, 0xF6, true},
        {0x81, 0xFC, true},
        {0x8E, 0xC4, true},
        {0x99, 0xD6, true},
        {0x9A, 0xDC, true},
        {0xE1, 0xDF, true},
        {0x82, 0xE9, true},
        {0x9C, 0xA3, true},
        {0xF8, 0xB0, true},
        // Box drawing: vertical pieces, horizontal pieces, corners and crossings.
        {0xB3, 0xA6, true},
        {0xBA, 0xA6, false},
        {0xC4, '-', false},
        {0xCD, '-', false},
        {0xDA, '+', false},
        {0xC5, '+', false},
        {0xCE, '+', false},
        {0xBC, '+', false},
        // Shades, blocks, Greek and mathematical signs without counterpart.
        {0xB0, '_', false},
        {0xB2, '_', false},
        {0xDB, '_', false},
        {0xE0, '_', false},
        {0xE3, '_', false},
        {0xEC, '_', false},
        {0xF7, '_', false},
        {0xFB, '_', false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << "oem 0x" << c.oem);
        EXPECT_EQ(oem2ansi_code(c.oem), c.ansi);
        if (c.back) {
            EXPECT_EQ(ansi2oem_code(c.ansi), c.oem);
        }
    }
}

TEST(CodePage437, BoxDrawingBecomesPlusMinusOrBrokenBar) {
    for (unsigned c = 0xB3; c <= 0xDA; ++c) {
        const unsigned a = oem2ansi_code(c);
        EXPECT_TRUE(a == '+' || a == '-' || a == 0xA6) << std::hex << c << " -> " << a;
    }
}

TEST(CodePage437, AnsiLettersMissingInOemBecomeBlank) {
    // A grave, A tilde, E grave, O tilde, O slash, Y acute, o tilde, s caron, OE ligature
    for (unsigned c : {0xC0u, 0xC3u, 0xC8u, 0xD5u, 0xD8u, 0xDDu, 0xF5u, 0x9Au, 0x8Cu}) {
        EXPECT_EQ(ansi2oem_code(c), unsigned(' ')) << std::hex << c;
    }
}

TEST(CodePage437, SharedCharactersRoundTrip) {
    for (unsigned c = 128; c < 256; ++c) {
        const unsigned o = ansi2oem_code(c);
        if (!is_placeholder(o)) {
            EXPECT_EQ(oem2ansi_code(o), c) << std::hex << "ansi " << c << " -> oem " << o;
        }
        const unsigned a = oem2ansi_code(c);
        if (!is_placeholder(a)) {
            EXPECT_EQ(ansi2oem_code(a), c) << std::hex << "oem " << c << " -> ansi " << a;
        }
    }
}

TEST(CodePage437, WholeTextsInPlace) {
    std::string text = "Gr\x94\xE1"
                       "e \x84\x81";
    oem2ansi(text.data());
    EXPECT_EQ(text, "Gr\xF6\xDF"
                    "e \xE4\xFC");
    ansi2oem(text.data());
    EXPECT_EQ(text, "Gr\x94\xE1"
                    "e \x84\x81");
    oem2ansi(nullptr);
    ansi2oem(nullptr);
}

// The case of one OEM code: ASCII letters and the three umlaut pairs change, nothing else.
unsigned char ExpectedCase(unsigned char c, bool upper) {
    constexpr unsigned char kPairs[3][2] = {{0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}};
    for (const auto& pair : kPairs)
        if (c == pair[upper ? 0 : 1])
            return pair[upper ? 1 : 0];
    if (upper && c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    return c;
}

// Every code, at a place that moves with it in a text of letters and digits, through the case
// functions with a length and through the unbounded ones that stop at the NUL.
TEST(CodePage437, CaseOfEveryCode) {
    for (unsigned c = 1; c < 256; ++c) {
        std::string text = "abcdefghijklmNOPQRSTUVWXYZ0123456789";
        text[c % text.size()] = static_cast<char>(c);
        std::string wantUpper = text;
        std::string wantLower = text;
        for (size_t i = 0; i < text.size(); ++i) {
            wantUpper[i] =
                static_cast<char>(ExpectedCase(static_cast<unsigned char>(text[i]), true));
            wantLower[i] =
                static_cast<char>(ExpectedCase(static_cast<unsigned char>(text[i]), false));
        }
        std::string upper = text;
        std::string lower = text;
        oem_upper(upper.data(), upper.size());
        oem_lower(lower.data(), lower.size());
        EXPECT_EQ(upper, wantUpper) << std::hex << c;
        EXPECT_EQ(lower, wantLower) << std::hex << c;
        upper = text;
        lower = text;
        strupr_oem(upper.data());
        strlwr_oem(lower.data());
        EXPECT_EQ(upper, wantUpper) << std::hex << c;
        EXPECT_EQ(lower, wantLower) << std::hex << c;
    }
    std::string text("ab\x84\0cd", 6);
    oem_upper(text.data(), text.size());
    EXPECT_EQ(text, std::string("AB\x8e\0cd", 6));
    oem_lower(text.data(), 2);
    EXPECT_EQ(text, std::string("ab\x8e\0cd", 6));
    strupr_oem_n(text.data(), 1);
    EXPECT_EQ(text, std::string("Ab\x8e\0cd", 6));
}

TEST(CodePage437, BufferConversionCutsAt8191) {
    const std::string longer(9000, '\x84');
    const char* got = oem2ansi_buf(longer.c_str(), -1);
    EXPECT_EQ(std::string(got), std::string(8191, '\xE4'));
    EXPECT_EQ(std::string(oem2ansi_buf(longer.c_str(), 9000)), std::string(8191, '\xE4'));

    struct Case {
        const char* text;
        int n;
        const char* want;
    };
    const Case kCases[] = {
        {"ab\x84", -1, "ab\xE4"}, {"ab\x84", 2, "ab"}, {"ab\x84", 100, "ab\xE4"}, {"ab", 0, ""},
        {nullptr, 5, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n);
        EXPECT_STREQ(oem2ansi_buf(c.text, c.n), c.want);
    }
}

TEST(CodePage437, BufferIsPerThread) {
    const char* mine = oem2ansi_buf("mine", -1);
    std::thread other([] { oem2ansi_buf("other thread", -1); });
    other.join();
    EXPECT_STREQ(mine, "mine");
}

} // namespace
