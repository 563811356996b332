#include "base/date_text.h"

#include <cstdio>
#include <cstring>

namespace {

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Writes the pairs of source (pairs of two characters, up to its terminator) into destination
// joined by ":"; source may be destination.
char* join_pairs(char* destination, const char* source, size_t pairs) {
    char digits[6] = {};
    std::memcpy(digits, source, strnlen(source, pairs * 2));
    for (size_t i = 0, out = 0; i < pairs; ++i) {
        if (i > 0)
            destination[out++] = ':';
        destination[out++] = digits[2 * i];
        destination[out++] = digits[2 * i + 1];
    }
    return destination;
}

// Copies at most limit characters of text and a terminator into buffer; returns buffer.
char* copy_cut(char* buffer, const char* text, size_t limit) {
    const size_t length = strnlen(text, limit);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

} // namespace

char* timestamp_fmt(char* buffer, std::time_t time) {
    std::tm local;
    char text[80] = "";
    if (localtime_r(&time, &local) != nullptr)
        std::snprintf(text, sizeof text, "%4d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return copy_cut(buffer, text, 14);
}

char* timeofday_fmt(char* buffer, std::time_t time) {
    std::tm local;
    char text[40] = "";
    if (localtime_r(&time, &local) != nullptr)
        std::snprintf(text, sizeof text, "%2d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return copy_cut(buffer, text, 6);
}

char* timestamp_now(char* buffer) {
    return timestamp_fmt(buffer, std::time(nullptr));
}

char* timeofday_now(char* buffer) {
    return timeofday_fmt(buffer, std::time(nullptr));
}

int date_check(const char* text) {
    int year = 0, month = 0, day = 0;
    if (text == nullptr || std::sscanf(text, "%4d%2d%2d", &year, &month, &day) != 3)
        return 1;
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return 1;
    return 0;
}

char* fmt_hhmm(char* destination, const char* source) {
    return join_pairs(destination, source, 2);
}

char* fmt_hhmmss(char* destination, const char* source) {
    return join_pairs(destination, source, 3);
}
