/*
 * Converts between texts, calendar parts and a ServerTime, which counts milliseconds from
 * 1900-01-01 00:00 and is negative before it. Parsing runs a Reader over the trimmed text, fills a
 * Parts and ends in TimeOfParts, which refuses dates that do not exist or lie outside 1753 to
 * 9999; formatting goes the other way through PartsOfTime. Both rest on the day numbers of
 * DaysFromCivil and CivilFromDays. The datepart functions work on the milliseconds for units of
 * fixed length and go through Parts for months, quarters and years. Nothing but constants is kept
 * between calls, and the times carry no zone.
 */
#include "platform/dbserver/server_datetime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <strings.h>
#include <utility>

namespace platform::dbserver {

namespace {

// The defaults carry meaning: a text with only a time gets the date 1900-01-01, and one with only
// a date gets midnight.
struct Parts {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The datetime range of the server.
constexpr int kFirstYear = 1753;
constexpr int kLastYear = 9999;

// Division rounded down, where C++ rounds toward zero: -1 ms over a day gives -1, not 0, so a time
// before 1900 falls on the day before and its rest is not negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // January and February count as months 10 and 11 of the year before, so a leap day comes last
    // in its year and one formula gives the month starts. For 1970-01-01, y becomes 1969, era 4,
    // yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, on the same years beginning in March: day 0 gives yoe 369, doy 306
// and mp 10, which is January 1970. Only the date fields are written.
void CivilFromDays(std::int64_t z, Parts& parts) {
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    parts.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    parts.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    parts.year = static_cast<int>(yoe + era * 400 + (parts.month <= 2));
}

const std::int64_t kBaseDay = DaysFromCivil(1900, 1, 1);

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Relies on its callers for fields that are not negative and a millisecond below 1000. The month
// is tested before DaysInMonth uses it as an index; 1900-02-29 is refused, as 1900 is no leap
// year.
std::optional<ServerTime> TimeOfParts(const Parts& p) {
    if (p.year < kFirstYear || p.year > kLastYear || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour > 23 || p.minute > 59 || p.second > 59)
        return std::nullopt;
    const std::int64_t days = DaysFromCivil(p.year, p.month, p.day) - kBaseDay;
    return days * kMillisecondsPerDay + ((p.hour * 60 + p.minute) * 60 + p.second) * 1000LL +
           p.millisecond;
}

Parts PartsOfTime(ServerTime time) {
    Parts parts;
    const std::int64_t days = FloorDiv(time, kMillisecondsPerDay);
    std::int64_t rest = time - days * kMillisecondsPerDay;
    CivilFromDays(days + kBaseDay, parts);
    parts.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    parts.second = static_cast<int>(rest % 60);
    rest /= 60;
    parts.minute = static_cast<int>(rest % 60);
    parts.hour = static_cast<int>(rest / 60);
    return parts;
}

// A cursor over a text it does not own, so the text must outlive it. Take and TakeWord move only
// on a match, but Digits consumes what it read even when it fails, so a caller that tries another
// form must Reset first.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos == m_text.size(); }
    bool Take(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // From min to max digits.
    bool Digits(size_t min, size_t max, int& out) {
        size_t n = 0;
        int value = 0;
        while (n < max && m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
            value = value * 10 + (m_text[m_pos++] - '0');
            ++n;
        }
        out = value;
        return n >= min;
    }
    // The word, in any case; not a part of a longer word.
    bool TakeWord(std::string_view word) {
        if (m_text.size() - m_pos < word.size() ||
            strncasecmp(m_text.data() + m_pos, word.data(), word.size()) != 0)
            return false;
        const size_t after = m_pos + word.size();
        if (after < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[after])))
            return false;
        m_pos = after;
        return true;
    }
    // Blanks; true when there was one.
    bool SkipBlanks() {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
        return m_pos > start;
    }
    size_t position() const { return m_pos; }
    void Reset(size_t position) { m_pos = position; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// AM or PM (either case) behind a time of 1 to 12 hours: the hour of the day.
bool ReadMeridiem(Reader& r, Parts& p) {
    // No word is a success too and leaves the hour as read. Through the remainder 12 AM becomes 0
    // and 12 PM stays 12; 5 PM becomes 17.
    const bool am = r.TakeWord("AM");
    if (!am && !r.TakeWord("PM"))
        return true;
    if (p.hour < 1 || p.hour > 12)
        return false;
    p.hour = p.hour % 12 + (am ? 0 : 12);
    return true;
}

// HH:MM[:SS[.f[f[f]]]] [AM|PM], or HH AM|PM
bool ReadTime(Reader& r, Parts& p) {
    if (!r.Digits(1, 2, p.hour))
        return false;
    if (!r.Take(':')) {
        r.SkipBlanks();
        // Without minutes the AM or PM is required. ReadMeridiem also succeeds when there is none,
        // so only the moved position proves that a word was taken.
        const size_t at = r.position();
        return ReadMeridiem(r, p) && r.position() != at;
    }
    if (!r.Digits(2, 2, p.minute))
        return false;
    if (r.Take(':')) {
        if (!r.Digits(2, 2, p.second))
            return false;
        if (r.Take('.')) {
            const size_t start = r.position();
            int fraction = 0;
            if (!r.Digits(1, 3, fraction))
                return false;
            // Scales the fraction by the digits read: ".5" is 500 ms, ".05" is 50. A fourth digit
            // stays unread and makes the callers' AtEnd test fail.
            for (size_t n = r.position() - start; n < 3; ++n)
                fraction *= 10;
            p.millisecond = fraction;
        }
    }
    r.SkipBlanks();
    return ReadMeridiem(r, p);
}

// After a date: the end, or blanks (or T) and a time and the end.
std::optional<ServerTime> FinishWithTime(Reader& r, Parts& p) {
    if (!r.AtEnd() && !((r.SkipBlanks() || r.Take('T')) && ReadTime(r, p) && r.AtEnd()))
        return std::nullopt;
    return TimeOfParts(p);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

std::optional<DateOrder> DateOrderNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, DateOrder> kNames[] = {
        {"mdy", DateOrder::MDY}, {"dmy", DateOrder::DMY}, {"ymd", DateOrder::YMD},
        {"ydm", DateOrder::YDM}, {"myd", DateOrder::MYD}, {"dym", DateOrder::DYM},
    };
    for (const auto& [known, order] : kNames) {
        if (name.size() == known.size() &&
            strncasecmp(name.data(), known.data(), known.size()) == 0)
            return order;
    }
    return std::nullopt;
}

namespace {

// Whether the text is a time in the form the database keeps it, "YYYY-MM-DD HH:MM:SS" or
// "YYYY-MM-DD HH:MM:SS.mmm".
bool IsKeptForm(std::string_view text) {
    static constexpr std::string_view kShape = "9999-99-99 99:99:99.999";
    if (text.size() != 19 && text.size() != kShape.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == '9' ? !digit : text[i] != kShape[i])
            return false;
    }
    return true;
}

// A date of three numbers separated by "/", "-" or "." (the same twice): the year is the one of
// four digits, the month and the day the other two in the order's sequence of month and day.
bool ReadNumericDate(Reader& r, DateOrder order, Parts& p) {
    // p is filled only on success, so after a failure ParseServerTime can go on to the next form
    // with p untouched.
    int numbers[3] = {};
    int year_at = -1;
    char separator = 0;
    for (int k = 0; k < 3; ++k) {
        if (k == 1) {
            for (const char c : {'/', '-', '.'}) {
                if (r.Take(c)) {
                    separator = c;
                    break;
                }
            }
            if (separator == 0)
                return false;
        } else if (k == 2 && !r.Take(separator)) {
            return false;
        }
        const size_t start = r.position();
        if (!r.Digits(1, 4, numbers[k]))
            return false;
        const size_t width = r.position() - start;
        if (width == 4) {
            if (year_at >= 0)
                return false;
            year_at = k;
        } else if (width == 3) {
            return false;
        }
    }
    if (year_at < 0)
        return false;
    const bool month_first =
        order == DateOrder::MDY || order == DateOrder::MYD || order == DateOrder::YMD;
    // The indexes skip the year wherever it stands: "5/2024/6" has year_at 1, so first is 5 and
    // second is 6, which is 6 May under MDY and 5 June under DMY.
    const int first = numbers[year_at == 0 ? 1 : 0];
    const int second = numbers[year_at == 2 ? 1 : 2];
    p.year = numbers[year_at];
    p.month = month_first ? first : second;
    p.day = month_first ? second : first;
    return true;
}

} // namespace

// Tries one form after another, each from the start of the text. Once the date part of a form is
// recognised its result is final, even when the time behind it or the range check fails. The order
// argument matters only for numeric dates with separators.
std::optional<ServerTime> ParseServerTime(std::string_view text, DateOrder order) {
    const std::string_view trimmed = Trim(text);
    Reader r(trimmed);
    Parts p;
    if (r.Digits(8, 8, p.year)) { // YYYYMMDD
        // The eight digits were read into year as one number: 20240131 gives day 31, month 1 and
        // then year 2024, so year must be cut down last.
        p.day = p.year % 100;
        p.month = p.year / 100 % 100;
        p.year /= 10000;
        return FinishWithTime(r, p);
    }
    r.Reset(0);
    if (r.Digits(4, 4, p.year) && r.AtEnd()) { // YYYY: 1 January of that year
        p.month = p.day = 1;
        return TimeOfParts(p);
    }
    r.Reset(0);
    // The kept form and the ISO form are year, month, day whatever the order.
    if (r.Digits(4, 4, p.year) && r.Take('-') && r.Digits(2, 2, p.month) && r.Take('-') &&
        r.Digits(2, 2, p.day) &&
        (IsKeptForm(trimmed) || (!r.AtEnd() && trimmed[r.position()] == 'T')))
        return FinishWithTime(r, p);
    r.Reset(0);
    // The attempts above may have left digits in p, so the defaults are restored. A plain
    // "2024-01-02" arrives here and follows the order: under DMY it is 1 February, while
    // "2024-01-02T00:00:00" was already read above as 2 January.
    p = Parts();
    if (ReadNumericDate(r, order, p))
        return FinishWithTime(r, p);
    r.Reset(0);
    // The alphabetic form of the server's default language: "Mon dd yyyy".
    for (int m = 0; m < 12; ++m) {
        if (!r.TakeWord(kMonthNames[m]) && !r.TakeWord(kMonths[m]))
            continue;
        r.SkipBlanks();
        if (!r.Digits(1, 2, p.day))
            return std::nullopt;
        r.Take(',');
        if (!r.SkipBlanks() || !r.Digits(4, 4, p.year))
            return std::nullopt;
        p.month = m + 1;
        return FinishWithTime(r, p);
    }
    r.Reset(0);
    Parts time_only;
    if (ReadTime(r, time_only) && r.AtEnd())
        return TimeOfParts(time_only);
    return std::nullopt;
}

std::optional<ServerTime> ParseServerTimeInStyle(std::string_view text, int style) {
    char separator;
    switch (style) {
    case 101:
    case 103:
        separator = '/';
        break;
    case 102:
    case 104:
        separator = '.';
        break;
    default:
        return ParseServerTime(text);
    }
    Reader r(Trim(text));
    Parts p;
    int first = 0, second = 0, third = 0;
    // Style 102 begins with the year and the other three end with it, so the digit limits swap:
    // "2024.1.31" is read under 102, "1/31/2024" under 101 and "31/1/2024" under 103.
    if (!r.Digits(style == 102 ? 4 : 1, style == 102 ? 4 : 2, first) || !r.Take(separator) ||
        !r.Digits(1, 2, second) || !r.Take(separator) ||
        !r.Digits(style == 102 ? 1 : 4, style == 102 ? 2 : 4, third))
        return std::nullopt;
    p.year = style == 102 ? first : third;
    p.month = style == 101 ? first : second;
    p.day = style == 101 ? second : style == 102 ? third : first;
    return FinishWithTime(r, p);
}

std::string FormatServerTime(ServerTime time) {
    const Parts p = PartsOfTime(time);
    char text[40];
    if (p.millisecond)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month,
                      p.day, p.hour, p.minute, p.second, p.millisecond);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                      p.hour, p.minute, p.second);
    return text;
}

bool FormatServerTimeInStyle(ServerTime time, int style, std::string& out) {
    // 20, 21 and 23 are written with the century only.
    static constexpr int kStyles[] = {0, 100, 1,  101, 2,  102, 3,  103, 4, 104,
                                      8, 108, 12, 112, 20, 120, 21, 121, 23};
    // An unlisted style answers false and leaves out untouched. The list is needed because the
    // switch looks only at style % 100, which would let 123 or 220 through.
    if (std::find(std::begin(kStyles), std::end(kStyles), style) == std::end(kStyles))
        return false;
    const Parts p = PartsOfTime(time);
    // The styles below 100 write the year with two digits.
    const int year = style >= 100 ? p.year : p.year % 100;
    const int width = style >= 100 ? 4 : 2;
    char text[48] = {};
    switch (style % 100) {
    case 0: {
        // Midnight and noon both show 12. Day and hour are padded with a blank, and the year has
        // four digits even for style 0: 14:05 on 1 January 1900 gives "Jan  1 1900  2:05PM".
        const int hour = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(text, sizeof text, "%s %2d %04d %2d:%02d%s", kMonths[p.month - 1], p.day,
                      p.year, hour, p.minute, p.hour < 12 ? "AM" : "PM");
        break;
    }
    case 1:
        std::snprintf(text, sizeof text, "%02d/%02d/%0*d", p.month, p.day, width, year);
        break;
    case 2:
        std::snprintf(text, sizeof text, "%0*d.%02d.%02d", width, year, p.month, p.day);
        break;
    case 3:
        std::snprintf(text, sizeof text, "%02d/%02d/%0*d", p.day, p.month, width, year);
        break;
    case 4:
        std::snprintf(text, sizeof text, "%02d.%02d.%0*d", p.day, p.month, width, year);
        break;
    case 8:
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.hour, p.minute, p.second);
        break;
    case 12:
        std::snprintf(text, sizeof text, "%0*d%02d%02d", width, year, p.month, p.day);
        break;
    case 20:
    case 21:
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                      p.hour, p.minute, p.second);
        // The text so far is 19 characters long, so the fraction starts where its terminating zero
        // stood.
        if (style % 100 == 21)
            std::snprintf(text + 19, sizeof text - 19, ".%03d", p.millisecond);
        break;
    case 23:
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
        break;
    }
    out = text;
    return true;
}

std::optional<ServerTime> KeptServerTime(ServerTime time, ServerTimeType type) {
    const std::int64_t seconds = FloorDiv(time, 1000);
    // Rounds to the nearest tick and back to whole milliseconds: 5 ms is 2 ticks and becomes 7,
    // 998 becomes 997, and 999 is 300 ticks, a full second that carries over. As the seconds were
    // rounded down, the part rounded here is 0 to 999 before 1900 too.
    const std::int64_t ticks = ((time - seconds * 1000) * 3 + 5) / 10; // of 1/300 second
    ServerTime kept = seconds * 1000 + (ticks * 10 + 1) / 3;
    static const ServerTime kDateTimeFirst =
        (DaysFromCivil(kFirstYear, 1, 1) - kBaseDay) * kMillisecondsPerDay;
    static const ServerTime kDateTimeEnd =
        (DaysFromCivil(kLastYear + 1, 1, 1) - kBaseDay) * kMillisecondsPerDay;
    static const ServerTime kSmallEnd =
        (DaysFromCivil(2079, 6, 7) - kBaseDay) * kMillisecondsPerDay;
    ServerTime first = kDateTimeFirst;
    ServerTime end = kDateTimeEnd;
    if (type == ServerTimeType::SmallDateTime) {
        // The minute is rounded from the value already rounded to ticks: 29.998 s is 29.997 by now
        // and goes down, 29.999 s is 30.000 and goes up.
        kept = FloorDiv(kept + 30000, 60000) * 60000;
        first = 0;
        end = kSmallEnd;
    }
    // The range is tested after rounding, which can leave it: 9999-12-31 23:59:59.999 reaches the
    // year 10000 and is refused.
    if (kept < first || kept >= end)
        return std::nullopt;
    return kept;
}

ServerTime ServerTimeOfDays(double days) {
    return static_cast<ServerTime>(std::llround(days * kMillisecondsPerDay));
}

double DaysOfServerTime(ServerTime time) {
    return static_cast<double>(time) / kMillisecondsPerDay;
}

ServerTime LocalServerNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The wall clock's fields are taken as they are, so the result is local time. tm_sec can be 60
    // in a leap second; it counts as 59 and so stays within its minute.
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const std::int64_t days =
        DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - kBaseDay;
    return days * kMillisecondsPerDay +
           ((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 1000LL +
           now.tv_nsec / 1000000;
}

namespace {

// Whether the datepart is one of the names, in any case.
bool IsDatepart(std::string_view datepart, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (datepart.size() == std::char_traits<char>::length(name) &&
            strncasecmp(datepart.data(), name, datepart.size()) == 0)
            return true;
    }
    return false;
}

} // namespace

// Answers with the full name whichever abbreviation came in, so "tz" gives "tzoffset"; an empty
// view means not refused. Microseconds and nanoseconds are refused only for adding, as
// ServerTimeDifference can count them.
std::string_view DatepartRefusedForDateTime(std::string_view datepart, bool add) {
    if (IsDatepart(datepart, {"tzoffset", "tz"}))
        return "tzoffset";
    if (IsDatepart(datepart, {"iso_week", "isowk", "isoww"}))
        return "iso_week";
    if (add && IsDatepart(datepart, {"microsecond", "mcs"}))
        return "microsecond";
    if (add && IsDatepart(datepart, {"nanosecond", "ns"}))
        return "nanosecond";
    return std::string_view();
}

std::optional<std::int64_t> ServerTimeDifference(std::string_view datepart, ServerTime from,
                                                 ServerTime to) {
    auto is = [&](std::initializer_list<const char*> names) { return IsDatepart(datepart, names); };
    // Counts the boundaries crossed, not the full units elapsed: from 23:59 to 00:01 of the next
    // day is 1 day. Rounding down keeps the count right across 1900, where the times change sign.
    auto boundaries = [&](std::int64_t unit) { return FloorDiv(to, unit) - FloorDiv(from, unit); };
    // A datetime counts whole milliseconds: its microseconds and nanoseconds are the
    // milliseconds' (the difference held far enough within range to be multiplied).
    constexpr std::int64_t kFar = 1LL << 40;
    if (is({"millisecond", "ms"}))
        return to - from;
    if (is({"microsecond", "mcs"}))
        return std::clamp(to - from, -kFar, kFar) * 1000;
    if (is({"nanosecond", "ns"}))
        return std::clamp(to - from, -kFar, kFar) * 1000000;
    if (is({"second", "ss", "s"}))
        return boundaries(1000);
    if (is({"minute", "mi", "n"}))
        return boundaries(60000);
    if (is({"hour", "hh"}))
        return boundaries(3600000);
    if (is({"day", "dd", "d", "dayofyear", "dy", "y", "weekday", "dw", "w"}))
        return boundaries(kMillisecondsPerDay);
    // Day 0 is a Monday, so adding one makes the week change on Sunday: Saturday 1900-01-06 gives
    // (5 + 1) / 7 = 0 and Sunday 1900-01-07 gives (6 + 1) / 7 = 1.
    if (is({"week", "wk", "ww"})) // weeks begin on Sunday; 1900-01-01 was a Monday
        return FloorDiv(FloorDiv(to, kMillisecondsPerDay) + 1, 7) -
               FloorDiv(FloorDiv(from, kMillisecondsPerDay) + 1, 7);
    // These units vary in length and are compared by their calendar numbers, so 31 January to 1
    // February is one month.
    const Parts a = PartsOfTime(from);
    const Parts b = PartsOfTime(to);
    if (is({"month", "mm", "m"}))
        return (b.year * 12LL + b.month) - (a.year * 12LL + a.month);
    if (is({"quarter", "qq", "q"}))
        return (b.year * 4LL + (b.month - 1) / 3) - (a.year * 4LL + (a.month - 1) / 3);
    if (is({"year", "yy", "yyyy"}))
        return static_cast<std::int64_t>(b.year) - a.year;
    return std::nullopt;
}

// known tells two empty results apart: it is false for a datepart this function does not add, and
// true when the sum leaves the years 1753 to 9999.
std::optional<ServerTime> ServerTimeAdd(std::string_view datepart, std::int64_t number,
                                        ServerTime time, bool& known) {
    auto is = [&](std::initializer_list<const char*> names) { return IsDatepart(datepart, names); };
    // Far beyond the range either way, and no product overflows.
    constexpr std::int64_t kFar = 1LL << 40;
    known = true;
    number = std::clamp(number, -kFar, kFar);
    std::int64_t unit = 0;
    if (is({"millisecond", "ms"}))
        unit = 1;
    else if (is({"second", "ss", "s"}))
        unit = 1000;
    else if (is({"minute", "mi", "n"}))
        unit = 60000;
    else if (is({"hour", "hh"}))
        unit = 3600000;
    else if (is({"day", "dd", "d", "dayofyear", "dy", "y", "weekday", "dw", "w"}))
        unit = kMillisecondsPerDay;
    else if (is({"week", "wk", "ww"}))
        unit = 7 * kMillisecondsPerDay;
    if (unit != 0) {
        const ServerTime sum = time + number * unit;
        const int year = PartsOfTime(sum).year;
        if (year < kFirstYear || year > kLastYear)
            return std::nullopt;
        return sum;
    }
    std::int64_t months = 0;
    if (is({"month", "mm", "m"}))
        months = number;
    else if (is({"quarter", "qq", "q"}))
        months = 3 * number;
    else if (is({"year", "yy", "yyyy"}))
        months = 12 * number;
    else {
        known = false;
        return std::nullopt;
    }
    Parts parts = PartsOfTime(time);
    // Counts months from year 0 with January as 0, so that / 12 and % 12 give year and month back:
    // December 2023 plus 1 is 24288, which is January 2024. The limits are tested before the year
    // is narrowed to int.
    const std::int64_t month = parts.year * 12LL + (parts.month - 1) + months;
    if (month < kFirstYear * 12LL || month >= (kLastYear + 1) * 12LL)
        return std::nullopt;
    parts.year = static_cast<int>(month / 12);
    parts.month = static_cast<int>(month % 12) + 1;
    // A day that the new month lacks becomes its last day: 31 January 2024 plus one month is 29
    // February. The time of day stays in parts unchanged.
    parts.day = std::min(parts.day, DaysInMonth(parts.year, parts.month));
    return TimeOfParts(parts);
}

} // namespace platform::dbserver
