#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant_time.h"
#include "support/thread_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using platform::com::BstrToAnsi;
using testsupport::ThreadLocale;

// The text VariantChangeType makes of the value; "failed" when it refuses.
std::string TextOf(const CComVariant& value) {
    CComVariant text;
    return SUCCEEDED(text.ChangeType(VT_BSTR, &value)) ? BstrToAnsi(text.bstrVal) : "failed";
}

// The value of a text as the type, or VT_ERROR with the refusal.
CComVariant ValueOf(const char* text, VARTYPE type) {
    const CComVariant source{std::string_view(text)};
    CComVariant value;
    const HRESULT hr = value.ChangeType(type, &source);
    return SUCCEEDED(hr) ? value : CComVariant(LONG(hr), VT_ERROR);
}

DATE Date(int year, int month, int day, int hour = 0, int minute = 0) {
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    DATE date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&time, &date));
    return date;
}

DECIMAL Decimal(const char* text) {
    CComVariant value = ValueOf(text, VT_DECIMAL);
    EXPECT_EQ(value.vt, VT_DECIMAL) << text;
    return value.decVal;
}

class GermanUserTest : public testing::Test {
protected:
    void SetUp() override {
        if (!m_german.ok())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    ThreadLocale m_german{"de_DE.UTF-8"};
};

TEST_F(GermanUserTest, NumbersAndDatesAreWrittenInTheUsersForm) {
    struct Case {
        const char* what;
        CComVariant value;
        const char* text;
    } cases[] = {
        {"double", CComVariant(12.5), "12,5"},
        {"small double", CComVariant(-2.5e-7), "-2,5E-07"},
        {"decimal", CComVariant(Decimal("-123.45")), "-123,45"},
        {"whole number", CComVariant(LONG(1234567)), "1234567"},
        {"date", CComVariant(Date(2009, 1, 14), VT_DATE), "14.01.2009"},
        {"date and time", CComVariant(Date(2009, 1, 14, 9, 5), VT_DATE), "14.01.2009 09:05:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextOf(c.value), c.text);
    }
}

TEST_F(GermanUserTest, TextsAreReadWithTheUsersSeparatorOrAPoint) {
    EXPECT_DOUBLE_EQ(ValueOf("12,5", VT_R8).dblVal, 12.5);
    EXPECT_DOUBLE_EQ(ValueOf("12.5", VT_R8).dblVal, 12.5); // as locale_atof reads it
    EXPECT_EQ(TextOf(ValueOf("-0,25", VT_DECIMAL)), "-0,25");
    EXPECT_EQ(ValueOf("1.234,5", VT_R8).vt, VT_ERROR); // no thousands separators
    EXPECT_EQ(ValueOf("12,5,1", VT_R8).vt, VT_ERROR);

    EXPECT_DOUBLE_EQ(ValueOf("14.01.2009", VT_DATE).date, Date(2009, 1, 14));
    EXPECT_DOUBLE_EQ(ValueOf("4.1.2009 9:05", VT_DATE).date, Date(2009, 1, 4, 9, 5));
    EXPECT_DOUBLE_EQ(ValueOf("2009-01-14", VT_DATE).date, Date(2009, 1, 14));
    for (const char* refused : {"14.01.09", "31.02.2009", "14/01/2009", "20090114"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(ValueOf(refused, VT_DATE).vt, VT_ERROR);
    }
}

TEST_F(GermanUserTest, AnotherThreadKeepsItsOwnLocale) {
    std::string number, date;
    std::thread([&] {
        number = TextOf(CComVariant(12.5));
        date = TextOf(CComVariant(Date(2009, 1, 14), VT_DATE));
    }).join();
    EXPECT_EQ(number, "12.5");
    EXPECT_EQ(date, "2009-01-14");
}

TEST(VariantTime, CalendarTimesAndDatesConvertBothWays) {
    SYSTEMTIME time = {};
    ASSERT_TRUE(VariantTimeToSystemTime(39827.75, &time)); // 2009-01-14 18:00, a Wednesday
    EXPECT_EQ(time.wYear, 2009);
    EXPECT_EQ(time.wMonth, 1);
    EXPECT_EQ(time.wDay, 14);
    EXPECT_EQ(time.wDayOfWeek, 3);
    EXPECT_EQ(time.wHour, 18);
    EXPECT_EQ(time.wMilliseconds, 0);
    DATE back = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&time, &back));
    EXPECT_DOUBLE_EQ(back, 39827.75);

    ASSERT_TRUE(VariantTimeToSystemTime(-1.25, &time)); // 1899-12-29 06:00, a Friday
    EXPECT_EQ(time.wDay, 29);
    EXPECT_EQ(time.wDayOfWeek, 5);
    EXPECT_EQ(time.wHour, 6);

    SYSTEMTIME noSuchDay = {2009, 2, 0, 31, 0, 0, 0, 0};
    SYSTEMTIME earlyYear = {99, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToVariantTime(&noSuchDay, &back));
    EXPECT_FALSE(SystemTimeToVariantTime(&earlyYear, &back));
    EXPECT_FALSE(VariantTimeToSystemTime(3e6, &time));
}

} // namespace
