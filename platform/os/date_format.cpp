#include "platform/os/date_format.h"

#include "platform/os/text_buffer.h"

#include <string>

namespace platform::os {
namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool DateExists(const SYSTEMTIME& time) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (time.wYear < 1 || time.wYear > 9999 || time.wMonth < 1 || time.wMonth > 12)
        return false;
    const int days = time.wMonth == 2 && IsLeapYear(time.wYear) ? 29 : kDays[time.wMonth - 1];
    return time.wDay >= 1 && time.wDay <= days;
}

// value (0 to 9999) with at least width digits (1 to 4), zeros in front.
void AppendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    if (digits.size() < static_cast<size_t>(width))
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    out += digits;
}

// The picture written out; false for an element this layer does not write.
bool Expand(const SYSTEMTIME& time, const char* picture, std::string& out) {
    for (const char* p = picture; *p != '\0';) {
        const char c = *p;
        if (c == '\'') {
            for (++p; *p != '\0'; ++p) {
                if (*p == '\'') {
                    if (p[1] != '\'')
                        break;
                    ++p;
                }
                out += *p;
            }
            if (*p == '\'')
                ++p;
            continue;
        }
        int count = 0;
        while (p[count] == c)
            ++count;
        p += count;
        switch (c) {
        case 'd':
        case 'M':
            if (count > 2)
                return false; // day and month names
            AppendNumber(out, c == 'd' ? time.wDay : time.wMonth, count);
            break;
        case 'y':
            if (count == 1)
                AppendNumber(out, time.wYear % 10, 1);
            else if (count == 2)
                AppendNumber(out, time.wYear % 100, 2);
            else
                AppendNumber(out, time.wYear, 4);
            break;
        default:
            out.append(static_cast<size_t>(count), c);
        }
    }
    return true;
}

} // namespace
} // namespace platform::os

int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR data,
                   int size) {
    if (locale != LOCALE_USER_DEFAULT || flags != 0 || time == nullptr || picture == nullptr ||
        size < 0 || !platform::os::DateExists(*time))
        return 0;
    std::string text;
    if (!platform::os::Expand(*time, picture, text))
        return 0;
    return platform::os::CopyTextToBuffer(text, data, size);
}
