#include "script/locale_dates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

script::LocaleDateSettings settings(char order, char separator, bool fourDigits = true) {
    script::LocaleDateSettings s;
    s.order = order;
    s.dateSeparator = separator;
    s.fourDigitYear = fourDigits;
    return s;
}

std::string this_year() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900);
}

TEST(LocaleDates, TypedDates) {
    struct Case {
        char order;
        const char* typed;
        std::string want;
    };
    const Case kCases[] = {
        {'1', "1.2.99", "19990201"},        {'1', "1.2.05", "20050201"},
        {'1', "1.2.70", "19700201"},        {'1', "1.2.69", "20690201"},
        {'1', "1.2.0099", "00990201"},      {'1', "1.2.2009", "20090201"},
        {'1', "1.2", this_year() + "0201"}, {'1', "1.2.0", "20000201"},
        {'1', "0.0.0", "        "},         {'1', " 31 / 12 / 9", "20091231"},
        {'0', "12/31/09", "20091231"},      {'0', "2-1", this_year() + "0201"},
        {'2', "9.12.31", "20091231"},       {'2', "2009-1-2", "20090102"},
        {'1', "-1.-2.-3", "20030201"},      {'1', "", "        "},
        {'1', "999.123.99999", "99992399"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(1, c.order) + " " + c.typed);
        script::set_locale_date_settings(settings(c.order, '.'));
        EXPECT_EQ(date_parse_iso(c.typed), c.want);
    }
}

TEST(LocaleDates, TimesAndStamps) {
    script::LocaleDateSettings s = settings('1', '.');
    s.timeSeparator = '-';
    script::set_locale_date_settings(s);
    EXPECT_EQ(time_parse("9:5"), "090500");
    EXPECT_EQ(time_parse(" 10 - 20 - 30"), "102030");
    EXPECT_EQ(time_parse("25:61:3"), "000003");
    EXPECT_EQ(time_parse(""), "000000");
    EXPECT_EQ(datetime_parse("01.02.2009 10:20:30"), "20090201102030");
    EXPECT_EQ(datetime_parse("          10:20"), std::string(14, ' '));
    EXPECT_EQ(datetime_parse("1.2.9"), "20090201000000");
    EXPECT_EQ(fmt_datetime("20090201102030"), "01.02.2009 10-20-30");
    EXPECT_EQ(fmt_datetime("          1020"), std::string(19, ' '));
    EXPECT_EQ(fmt_datetime("2009"), "  .  .2009   -  -  ");
    EXPECT_EQ(date_to_iso("31.12.2009", 1), "20091231");
    EXPECT_EQ(date_from_iso("20091231", 0), "31.12.09");
    script::set_locale_date_settings(settings('2', '/', false));
    EXPECT_EQ(fmt_date("20091231"), "09/12/31");
    EXPECT_EQ(fmt_date10("20091231"), "2009/12/31");
    EXPECT_EQ(date_to_iso("2009/12/31", 1), "20091231");
}

// Every result is built from one consistent copy of the settings, while another thread
// changes them.
TEST(LocaleDates, SettingsChangeWhileOthersFormat) {
    const script::LocaleDateSettings a = settings('1', '.');
    const script::LocaleDateSettings b = settings('2', '-');
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        for (int i = 0; i < 20000; ++i)
            script::set_locale_date_settings(i % 2 ? a : b);
        stop = true;
    });
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!stop) {
                const std::string date = fmt_date10("20091231");
                if (date != "31.12.2009" && date != "2009-12-31")
                    ++bad;
            }
        });
    changer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
