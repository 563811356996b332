#include "base/date_text.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(DateTextTest, TimeStampsOfALocalTime) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t time = 1231925415; // 14 January 2009, 09:30:15
    char stamp[15];
    char day_time[7];
    EXPECT_STREQ("20090114093015", timestamp_fmt(stamp, time));
    EXPECT_STREQ(" 93015", timeofday_fmt(day_time, time));
    EXPECT_STREQ("123015", timeofday_fmt(day_time, time + 3 * 3600));

    // The texts do not depend on the thread's locale.
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (german) {
        const locale_t previous = uselocale(german);
        EXPECT_STREQ("20090114093015", timestamp_fmt(stamp, time));
        EXPECT_EQ(0, date_check(stamp));
        uselocale(previous);
        freelocale(german);
    }
}

TEST(DateTextTest, TimeStampsOfNow) {
    char stamp[15];
    char day_time[7];
    ASSERT_EQ(stamp, timestamp_now(stamp));
    ASSERT_EQ(day_time, timeofday_now(day_time));
    EXPECT_EQ(14u, std::strlen(stamp));
    EXPECT_EQ(0, date_check(stamp));
    EXPECT_EQ(6u, std::strlen(day_time));
}

TEST(DateTextTest, DateCheck) {
    struct Case {
        const char* text;
        int result;
    };
    const Case kCases[] = {
        {"20000229", 0},    {"19000229", 1}, {"20240229", 0}, {"20230229", 1}, {"20090431", 1},
        {"20090430", 0},    {"20091301", 1}, {"20090001", 1}, {"20090100", 1}, {"20081231", 0},
        {"20090101xyz", 0}, {"200901", 1},   {"", 1},         {nullptr, 1},    {"abcdefgh", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(c.result, date_check(c.text));
    }
}

TEST(DateTextTest, HourAndMinuteFormsInPlaceWithoutTerminator) {
    char buffer[12] = "093015XXXXX";
    EXPECT_EQ(buffer, fmt_hhmmss(buffer, buffer));
    EXPECT_EQ("09:30:15XXX", std::string(buffer));

    std::memcpy(buffer, "1745XXXXXXX", 12);
    fmt_hhmm(buffer, buffer);
    EXPECT_EQ("17:45XXXXXX", std::string(buffer));

    char destination[12] = "YYYYYYYYYYY";
    fmt_hhmm(destination, "0815");
    EXPECT_EQ("08:15YYYYYY", std::string(destination));
}

} // namespace
