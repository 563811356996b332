#include "base/number_text.h"

#include "support/thread_locale.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace {

using testsupport::ThreadLocale;

TEST(NumberTextTest, HexFields) {
    struct Case {
        const char* text;
        unsigned four;
        unsigned two;
    };
    const Case kCases[] = {
        {"0x1f3A", 0x1F3A, 0x1F},
        {"1G", 0x1, 0x1},
        {"0X12", 0, 0},
        {"x00ff", 0x00FF, 0},
        {"123456", 0x1234, 0x12},
        {"aB", 0xAB, 0xAB},
        {"", 0, 0},
        {nullptr, 0, 0},
        {"xx", 0, 0},
        {"0x", 0, 0},
        {"Ffff1", 0xFFFF, 0xFF},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(c.four, hex4(c.text));
        EXPECT_EQ(c.two, hex2(c.text));
    }
}

// A number beyond the int range is held at its end: its low bits never make a small number.
TEST(NumberTextTest, DecimalIntegersDoNotWrap) {
    struct Case {
        const char* text;
        int want;
    };
    const Case kCases[] = {
        {"42", 42},
        {" \t-17x", -17},
        {"+8", 8},
        {"0003", 3},
        {"2147483647", INT_MAX},
        {"4294967299", INT_MAX},
        {"18446744073709551619", INT_MAX},
        {"-4294967295", INT_MIN},
        {"99999999999999999999999999", INT_MAX},
        {"abc", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(bounded_atoi(c.text), c.want);
    }
}

// The reading stops behind the last digit, also of a number held at the end of the int range; a
// text without digits stops where it starts.
TEST(NumberTextTest, DecimalIntegersTellWhereTheyStop) {
    struct Case {
        const char* text;
        int want;
        std::size_t stop; // characters read
    };
    const Case kCases[] = {
        {"12;3", 12, 2},
        {" -5 x", -5, 3},
        {"x1", 0, 0},
        {"", 0, 0},
        {"4294967297d", INT_MAX, 10},
        {"-99999999999.", INT_MIN, 12},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(bounded_atoi(c.text, &end), c.want);
        EXPECT_EQ(end, c.text + c.stop);
    }
    const char* end = "x";
    EXPECT_EQ(bounded_atoi(nullptr, &end), 0);
    EXPECT_EQ(end, nullptr);
}

// A 32-bit word takes every number that fits 32 bits, a negative one as its two's complement,
// and refuses a longer one rather than keep its low bits.
TEST(NumberTextTest, Words32AreReadWhenTheyFit) {
    struct Case {
        const char* text;
        bool fits;
        std::uint32_t want;
    };
    const Case kCases[] = {
        {"42", true, 42},
        {" +7x", true, 7},
        {"4294967295", true, UINT32_MAX},
        {"-1", true, UINT32_MAX},
        {"-2147483648", true, 0x80000000u},
        {"abc", true, 0},
        {"4294967296", false, 9},
        {"-2147483649", false, 9},
        {"18446744073709551621", false, 9},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::uint32_t word = 9;
        EXPECT_EQ(word32_from_text(c.text, word), c.fits);
        EXPECT_EQ(word, c.want);
    }
}

TEST(NumberTextTest, FixedPoint) {
    struct Case {
        double value;
        int width;
        int decimals;
        int result;
        const char* text;
    };
    const Case kCases[] = {
        {-0.05, 10, 2, 0, "-0.05"},    {0.05, 10, 2, 0, "0.05"},
        {123.456, 10, 2, 0, "123.46"}, {123.456, 5, 2, 1, nullptr},
        {123.456, 6, 2, 0, "123.46"},  {-99.99, 5, 2, 1, nullptr},
        {0.0001, 10, 5, 0, "0.00010"}, {-0.0, 10, 2, 0, "0.00"},
        {42.7, 10, 0, 0, "43"},        {42.0, 10, -3, 0, "42"},
        {0.5, 3, 2, 1, nullptr},       {1e20, 30, 1, 0, "100000000000000000000.0"},
        {1e20, 20, 0, 1, nullptr},     {NAN, 10, 2, 1, nullptr},
        {INFINITY, 10, 2, 1, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.value << " width " << c.width << " decimals " << c.decimals);
        char buffer[64];
        ASSERT_EQ(c.result, dtofixed(c.value, buffer, c.width, c.decimals));
        if (c.text) {
            EXPECT_STREQ(c.text, buffer);
        }
    }
}

TEST(NumberTextTest, FixedPointBeyondTheDigitsOfADouble) {
    std::string buffer(1200, 'x');
    ASSERT_EQ(0, dtofixed(0.5, buffer.data(), 1102, 1100));
    EXPECT_EQ("0.5" + std::string(1099, '0'), std::string(buffer.c_str()));
}

TEST(NumberTextTest, FieldsAreRightAligned) {
    struct Case {
        const char* text;
        int width;
        int decimals;
        int result;
        const char* field;
    };
    const Case kCases[] = {
        {"3.5", 8, 2, 0, "    3.50"},   {"12345.678", 8, 2, 0, "12345.68"},
        {"123456.7", 8, 2, 1, nullptr}, {"1", 3, 2, 2, nullptr},
        {"1", 4, -1, 0, "   1"},        {"", 6, 2, 0, "  0.00"},
        {"-7.125", 7, 1, 0, "   -7.1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        char buffer[32];
        ASSERT_EQ(c.result, dtofield(buffer, c.text, c.width, c.decimals));
        if (c.field) {
            EXPECT_STREQ(c.field, buffer);
        }
    }
}

struct AtofCase {
    const char* text;
    double value;
};

void ExpectAtof(const AtofCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].text ? cases[i].text : "(null)");
        EXPECT_DOUBLE_EQ(cases[i].value, locale_atof(cases[i].text));
    }
}

TEST(NumberTextTest, AtofWithThePoint) {
    const AtofCase kCases[] = {
        {nullptr, 0}, {"", 0},           {" \t ", 0},  {"1.5e3", 1500},
        {"3,5", 3},   {" -2.25", -2.25}, {"+.5", 0.5}, {"12abc", 12},
    };
    ExpectAtof(kCases, std::size(kCases));
}

TEST(NumberTextTest, AtofUnderADecimalComma) {
    ThreadLocale german("de_DE.UTF-8");
    if (!german.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const std::string long_number = "1" + std::string(150, '0') + ",5";
    const AtofCase kCases[] = {
        {"3,5", 3.5},
        {"3.5", 3.5},
        {" -1,25x", -1.25},
        {"1.5e3", 1.5},
        {"  ", 0},
        {"+7", 7},
        {"1.000,5", 1},
        {",25", 0.25},
        {long_number.c_str(), 1e99}, // the work text holds 100 characters
    };
    ExpectAtof(kCases, std::size(kCases));

    char buffer[16];
    ASSERT_EQ(0, dtofield(buffer, "3,5", 8, 2));
    EXPECT_STREQ("    3.50", buffer);

    // The comma locale belongs to this thread only.
    double other = 0;
    std::thread([&] { other = locale_atof("3,5"); }).join();
    EXPECT_DOUBLE_EQ(3, other);
}

TEST(NumberTextTest, FixedPointTextsRoundTripInEveryLocale) {
    const double kValues[] = {0, -1.5, 1234.5678, 0.0001, -99999.9999, 42};
    for (const char* name : {"C", "de_DE.UTF-8", "de_DE.ISO-8859-1"}) {
        SCOPED_TRACE(name);
        ThreadLocale locale(name);
        if (!locale.ok())
            continue;
        for (double value : kValues) {
            SCOPED_TRACE(value);
            char text[32];
            ASSERT_EQ(0, dtofixed(value, text, 20, 4));
            EXPECT_EQ(nullptr, std::strchr(text, ',')) << text;
            EXPECT_DOUBLE_EQ(value, locale_atof(text));
            char field[32];
            ASSERT_EQ(0, dtofield(field, text, 20, 4));
            EXPECT_EQ(20u, std::strlen(field));
            EXPECT_DOUBLE_EQ(value, locale_atof(field));
        }
    }
}

} // namespace
