#include "platform/os/date_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

SYSTEMTIME Day(int year, int month, int day) {
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    return time;
}

TEST(GetDateFormatA, WritesThePicture) {
    struct Case {
        SYSTEMTIME time;
        const char* picture;
        const char* text; // null: refused
    } cases[] = {
        {Day(2009, 1, 4), "yyyyMMdd", "20090104"},
        {Day(2009, 1, 4), "d.M.yy", "4.1.09"},
        {Day(987, 12, 31), "yyyy-MM-dd", "0987-12-31"},
        {Day(2009, 1, 4), "'day' dd 'o''clock'", "day 04 o'clock"},
        {Day(2008, 2, 29), "yyyyMMdd", "20080229"},
        {Day(2009, 2, 29), "yyyyMMdd", nullptr},
        {Day(2009, 13, 1), "yyyyMMdd", nullptr},
        {Day(2009, 1, 4), "ddd MMM", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        char text[32] = "unset";
        const int written =
            GetDateFormatA(LOCALE_USER_DEFAULT, 0, &c.time, c.picture, text, sizeof text);
        if (c.text == nullptr) {
            EXPECT_EQ(written, 0);
        } else {
            EXPECT_EQ(std::string(text), c.text);
            EXPECT_EQ(written, static_cast<int>(std::string(c.text).size()) + 1);
        }
    }
}

TEST(GetDateFormatA, SizesAndRefusals) {
    const SYSTEMTIME time = Day(2009, 1, 14);
    char text[9];
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, "yyyyMMdd", nullptr, 0), 9);
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, "yyyyMMdd", text, 8), 0);
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, "yyyyMMdd", text, 9), 9);
    EXPECT_STREQ(text, "20090114");
    EXPECT_EQ(GetDateFormatA(0x0407, 0, &time, "yyyyMMdd", text, 9), 0);
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 1, &time, "yyyyMMdd", text, 9), 0);
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "yyyyMMdd", text, 9), 0);
}

} // namespace
