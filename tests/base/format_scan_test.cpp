#include "base/format_scan.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

TEST(FormatScanTest, WalksASemicolonList) {
    char input[] = "  C:\\a;D:\\b";
    char directory[32];
    char* end = nullptr;
    ASSERT_EQ(1, str_scanf(input, " %[^;];", directory, &end));
    EXPECT_STREQ("C:\\a", directory);
    EXPECT_EQ(input + 7, end);
    ASSERT_EQ(1, str_scanf(end, " %[^;];", directory, &end));
    EXPECT_STREQ("D:\\b", directory);
    EXPECT_EQ('\0', *end);
    EXPECT_EQ(0, str_scanf("   ", " %[^;];", directory, &end));
    EXPECT_EQ(0, str_scanf(";;x", " %[^;];", directory, nullptr));
}

TEST(FormatScanTest, IntegersOfEveryConversion) {
    struct Case {
        const char* input;
        const char* format;
        int result;
        std::int32_t value;
        size_t consumed;
    };
    const Case kCases[] = {
        {"42", "%d", 1, 42, 2},        {" -17 ", "%d", 1, -17, 4}, {"0x1A", "%i", 1, 26, 4},
        {"017", "%i", 1, 15, 3},       {"-9", "%i", 1, -9, 2},     {"ffz", "%x", 1, 255, 2},
        {"0Xff", "%X", 1, 255, 4},     {"779", "%o", 1, 63, 2},    {"12345", "%3d", 1, 123, 3},
        {"+5", "%u", 1, 5, 2},         {"-1", "%D", 1, -1, 2},     {"-1", "%ld", 1, -1, 2},
        {"12 34", "%*d %d", 1, 34, 5}, {"a=5", "a=%d", 1, 5, 3},   {"a=5", "b=%d", 0, 0, 0},
        {"50%", "%d%%", 1, 50, 3},     {"x", "%d", 0, 0, 0},       {"", "%d", 0, 0, 0},
        {"abc def", "%*s%n", 0, 3, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.input << "\" with " << c.format);
        std::int32_t value = 0;
        char* end = nullptr;
        EXPECT_EQ(c.result, str_scanf(c.input, c.format, &value, &end));
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.consumed, static_cast<size_t>(end - c.input));
    }
}

TEST(FormatScanTest, ShortSizesStoreSixteenBits) {
    for (const char* format : {"%hd", "%Nd", "%hn"}) {
        SCOPED_TRACE(format);
        std::uint32_t value = 0xAAAAAAAA;
        str_scanf(std::strcmp(format, "%hn") == 0 ? "" : "70000", format, &value, nullptr);
        const std::uint16_t high = static_cast<std::uint16_t>(value >> 16);
        EXPECT_EQ(0xAAAA, high) << "only the low 16 bits are written";
    }
    std::int16_t value = 0;
    EXPECT_EQ(1, str_scanf("70000", "%hd", &value, nullptr));
    EXPECT_EQ(static_cast<std::int16_t>(70000 - 65536), value);
}

TEST(FormatScanTest, Texts) {
    char buffer[16];
    char* end = nullptr;

    std::memset(buffer, 'X', sizeof buffer);
    const char* input = "abc";
    EXPECT_EQ(1, str_scanf(input, "%2c", buffer, &end));
    EXPECT_EQ("abX", std::string(buffer, 3)) << "c writes no terminator";
    EXPECT_EQ(input + 2, end);

    input = "  hello world";
    EXPECT_EQ(1, str_scanf(input, "%s", buffer, &end));
    EXPECT_STREQ("hello", buffer);
    EXPECT_EQ(input + 7, end);

    EXPECT_EQ(1, str_scanf("abcdef", "%4s", buffer, nullptr));
    EXPECT_STREQ("abcd", buffer);

    EXPECT_EQ(1, str_scanf("cabbage", "%[a-c]", buffer, nullptr));
    EXPECT_STREQ("cabba", buffer);

    EXPECT_EQ(1, str_scanf("x-y z", "%[-xy]", buffer, nullptr));
    EXPECT_STREQ("x-y", buffer);
}

TEST(FormatScanTest, DecimalNumbers) {
    struct Case {
        const char* input;
        const char* format;
        double value;
        size_t consumed;
    };
    const Case kCases[] = {
        {"3.25", "%lf", 3.25, 4}, {" -1e3x", "%f", -1000, 5}, {"2.5e", "%g", 2.5, 3},
        {"12345", "%3f", 123, 3}, {".5", "%E", 0.5, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.input << "\" with " << c.format);
        double value = 0;
        char* end = nullptr;
        EXPECT_EQ(1, str_scanf(c.input, c.format, &value, &end));
        EXPECT_DOUBLE_EQ(c.value, value);
        EXPECT_EQ(c.consumed, static_cast<size_t>(end - c.input));
    }
    double value = 0;
    EXPECT_EQ(0, str_scanf("-.", "%f", &value, nullptr));
}

TEST(FormatScanTest, DecimalCommaOfTheThreadLocale) {
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (!german)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const locale_t previous = uselocale(german);
    double value = 0;
    char* end = nullptr;
    const char* input = "3,25;";
    EXPECT_EQ(1, str_scanf(input, "%f", &value, &end));
    EXPECT_DOUBLE_EQ(3.25, value);
    EXPECT_EQ(input + 4, end);
    uselocale(previous);
    freelocale(german);
}

} // namespace
