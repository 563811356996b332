/*
 * Converts between points in time and fourteen-digit stamps. gmtime14 and localtime14 split a
 * time_t and share tm_to_str14 for the text. The way back normalises the stamp through the
 * locale's date functions, cuts it into fields with atoin and lets mktime apply the time zone.
 */
#include "script/time14.h"

#include "script/locale_dates.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kStampSize = 15;

bool fits(long long value, long long limit) {
    return value >= 0 && value <= limit;
}

} // namespace

char* tm_to_str14(const std::tm* t, char* buffer) {
    // The sums are made in long long, so a tm_year near INT_MAX cannot overflow before it is
    // checked. The limits keep the output at fourteen digits plus the terminator.
    if (t != nullptr && fits(t->tm_year + 1900LL, 9999) && fits(t->tm_mon + 1LL, 99) &&
        fits(t->tm_mday, 99) && fits(t->tm_hour, 99) && fits(t->tm_min, 99) &&
        fits(t->tm_sec, 99)) {
        std::snprintf(buffer, kStampSize, "%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", t->tm_year + 1900,
                      t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec);
    } else {
        std::memset(buffer, ' ', kStampSize - 1);
        buffer[kStampSize - 1] = '\0';
    }
    return buffer;
}

char* gmtime14(std::time_t t, char* buffer) {
    thread_local char own[kStampSize];
    std::tm parts{};
    // gmtime_r gives null for a time it cannot represent, which tm_to_str14 turns into blanks.
    return tm_to_str14(gmtime_r(&t, &parts), buffer != nullptr ? buffer : own);
}

char* localtime14(std::time_t t, char* buffer) {
    thread_local char own[kStampSize];
    std::tm parts{};
    return tm_to_str14(localtime_r(&t, &parts), buffer != nullptr ? buffer : own);
}

int atoin(int n, const char* text) {
    long long value = 0;
    for (int i = 0; i < n && text != nullptr && text[i] != '\0'; ++i) {
        const char c = text[i];
        // A non-digit keeps its decimal place: "2 24" runs through 2, 20 and 202 to 2024.
        value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
        // Checked at each digit, so that value cannot outgrow long long either.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

std::time_t str14_to_time(const char* text, std::time_t* out) {
    // The round trip through the display form normalises the stamp as a typed one would be.
    const std::string stamp = datetime_parse(fmt_datetime(text).c_str());
    const char* digits = stamp.c_str();
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0: 202403 becomes 124 and 2.
    parts.tm_year = atoin(4, digits) - 1900;
    parts.tm_mon = atoin(2, digits + 4) - 1;
    parts.tm_mday = atoin(2, digits + 6);
    parts.tm_hour = atoin(2, digits + 8);
    parts.tm_min = atoin(2, digits + 10);
    parts.tm_sec = atoin(2, digits + 12);
    // The stamp is a wall-clock time: whether daylight saving applies is the time zone's to say.
    parts.tm_isdst = -1;
    const std::time_t t = std::mktime(&parts);
    if (out != nullptr)
        *out = t;
    return t;
}
