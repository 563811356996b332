#include "platform/com/ole_date.h"

#include <cmath>

namespace platform::com {

namespace {

// Below 0100-01-01 00:00:00 (the fraction of a negative value is the time of its day), and up to
// what rounds to 9999-12-31 23:59:59.
constexpr double kBeforeFirst = -657435.0;
constexpr double kBeyondLast = 2958465.0 + 86399.5 / 86400.0;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long DaysFromCivil(int year, int month, int day) {
    const int y = month <= 2 ? year - 1 : year;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - static_cast<int>(era * 400);
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(long days, DateParts* out) {
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = static_cast<int>(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int monthIndex = (5 * dayOfYear + 2) / 153;
    out->day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    out->month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    out->year = static_cast<int>(yearOfEra + era * 400) + (out->month <= 2 ? 1 : 0);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

const long kEpoch = DaysFromCivil(1899, 12, 30);

} // namespace

bool DateIsValid(DATE value) {
    return value > kBeforeFirst && value < kBeyondLast;
}

bool DateFromParts(const DateParts& parts, DATE* out) {
    if (parts.year < 100 || parts.year > 9999 || parts.month < 1 || parts.month > 12 ||
        parts.day < 1 || parts.day > DaysInMonth(parts.year, parts.month) || parts.hour < 0 ||
        parts.hour > 23 || parts.minute < 0 || parts.minute > 59 || parts.second < 0 ||
        parts.second > 59)
        return false;
    const double days =
        static_cast<double>(DaysFromCivil(parts.year, parts.month, parts.day) - kEpoch);
    const double time = (parts.hour * 3600 + parts.minute * 60 + parts.second) / 86400.0;
    *out = days >= 0 ? days + time : days - time;
    return true;
}

bool PartsFromDate(DATE value, DateParts* out) {
    if (!DateIsValid(value))
        return false;
    long days = static_cast<long>(std::trunc(value));
    long seconds = std::lround(std::fabs(value - std::trunc(value)) * 86400.0);
    if (seconds >= 86400) { // rounded up into the next calendar day
        seconds -= 86400;
        ++days;
    }
    CivilFromDays(days + kEpoch, out);
    out->hour = static_cast<int>(seconds / 3600);
    out->minute = static_cast<int>(seconds / 60 % 60);
    out->second = static_cast<int>(seconds % 60);
    return true;
}

} // namespace platform::com
