/*
 * Checks the conversions between broken-down times, time_t values and texts of fourteen digits, in
 * UTC and in local time. Input that cannot be shown in fourteen digits comes back as fourteen
 * blanks, which is what kBlanks is compared with. The round trip fixes the time zone and runs
 * twice under different date settings, since neither may change the stamps.
 */
#include "script/time14.h"

#include "script/locale_date_settings.h"
#include "support/thread_locale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace {

const std::string kBlanks(14, ' ');

// Central European time with summer time, for the duration of a test.
class CentralEuropeanTime {
public:
    CentralEuropeanTime() {
        const char* previous = std::getenv("TZ");
        // The text is copied because setenv may invalidate the pointer that getenv returned;
        // m_hadPrevious tells an unset variable from an empty one.
        m_previous = previous != nullptr ? previous : "";
        m_hadPrevious = previous != nullptr;
        // A POSIX rule: one hour ahead of UTC, with summer time from the last Sunday of March to
        // the last Sunday of October. tzset must follow for the C library to take it up.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    ~CentralEuropeanTime() {
        if (m_hadPrevious)
            setenv("TZ", m_previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_previous;
    bool m_hadPrevious;
};

TEST(Time14, BrokenDownTimesAndUtcStamps) {
    char buffer[15];
    std::tm parts{};
    parts.tm_year = 2009 - 1900;
    parts.tm_mon = 1;
    parts.tm_mday = 3;
    parts.tm_hour = 4;
    parts.tm_min = 5;
    parts.tm_sec = 6;
    EXPECT_EQ(tm_to_str14(&parts, buffer), buffer);
    EXPECT_EQ(std::string(buffer), "20090203040506");
    EXPECT_EQ(std::string(tm_to_str14(nullptr, buffer)), kBlanks);
    // Fields that do not fit fourteen digits give no stamp rather than a longer text.
    for (int year : {10000 - 1900, -1 - 1900, INT_MAX}) {
        // INT_MAX is the edge where adding 1900 would overflow an int.
        parts.tm_year = year;
        EXPECT_EQ(std::string(tm_to_str14(&parts, buffer)), kBlanks) << year;
    }
    parts.tm_year = 2009 - 1900;
    parts.tm_mday = 100;
    EXPECT_EQ(std::string(tm_to_str14(&parts, buffer)), kBlanks);

    EXPECT_EQ(std::string(gmtime14(0)), "19700101000000");
    EXPECT_EQ(gmtime14(1234567890, buffer), buffer);
    EXPECT_EQ(std::string(buffer), "20090213233130");
    EXPECT_EQ(std::string(gmtime14(253402300800)), kBlanks); // the year 10000
}

TEST(Time14, OwnBuffersArePerThread) {
    const char* mine = gmtime14(0);
    const char* mineLocal = localtime14(0);
    const char* theirs = nullptr;
    std::string theirText;
    std::thread other([&] {
        theirs = gmtime14(1234567890);
        // The text is copied inside the thread, as its own buffer ends with it. After the join
        // only the address is compared.
        theirText = theirs;
    });
    other.join();
    EXPECT_NE(mine, theirs);
    EXPECT_NE(mine, mineLocal);
    EXPECT_EQ(std::string(mine), "19700101000000");
    EXPECT_EQ(theirText, "20090213233130");
}

TEST(Time14, Atoin) {
    struct Case {
        int n;
        const char* text;
        int want;
    };
    // Reading stops at the NUL, so "12" with n 4 gives 12. Other characters count as the digit 0:
    // "2a0 " gives 2000. Twelve nines are held at INT_MAX.
    const Case kCases[] = {
        {4, "20091231", 2009}, {2, "1231", 12}, {4, "2a0 ", 2000}, {4, "12", 12},
        {0, "5", 0},           {-3, "5", 0},    {4, nullptr, 0},   {12, "999999999999", INT_MAX},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(atoin(c.n, c.text), c.want) << c.n << " " << (c.text ? c.text : "null");
}

// Stamps read by str14_to_time and written back by localtime14, under a user locale given to
// the thread and under the settings of the C locale; summer and winter times alike.
TEST(Time14, StampsRoundTripThroughTheLocale) {
    CentralEuropeanTime zone;
    struct Case {
        const char* stamp;
        std::string want;
    };
    // Fields out of range become 0 and do not carry over: hour 24 stays on 1 February at 00:00:00,
    // and 10:61:99 is read as 10:00:00.
    const Case kCases[] = {
        {"20090213233130", "20090213233130"}, {"20090701120000", "20090701120000"},
        {"19991231235959", "19991231235959"}, {"20090201240000", "20090201000000"},
        {"20090201106199", "20090201100000"}, {"              ", kBlanks},
    };
    auto check = [&](const char* where) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(where) + " " + c.stamp);
            std::time_t stored = 0;
            const std::time_t t = str14_to_time(c.stamp, &stored);
            EXPECT_EQ(stored, t);
            EXPECT_EQ(std::string(localtime14(t)), c.want);
        }
    };
    {
        testsupport::ThreadLocale german("de_DE.UTF-8");
        ASSERT_TRUE(german.ok());
        check("de_DE");
    }
    script::LocaleDateSettings yearFirst;
    yearFirst.order = '2';
    yearFirst.dateSeparator = '-';
    yearFirst.timeSeparator = '.';
    script::set_locale_date_settings(yearFirst);
    check("C");
    // The defaults are put back so that later tests do not inherit these settings.
    script::set_locale_date_settings(script::LocaleDateSettings{});

    // The summer stamp is 10:00 UTC.
    EXPECT_EQ(std::string(gmtime14(str14_to_time("20090701120000"))), "20090701100000");
}

} // namespace
