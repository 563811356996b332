#include "platform/com/variant_time.h"

#include "platform/com/ole_date.h"

#include <cmath>

INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* out) {
    if (time == nullptr || out == nullptr)
        return FALSE;
    platform::com::DateParts parts;
    parts.year = time->wYear;
    parts.month = time->wMonth;
    parts.day = time->wDay;
    parts.hour = time->wHour;
    parts.minute = time->wMinute;
    parts.second = time->wSecond;
    return platform::com::DateFromParts(parts, out) ? TRUE : FALSE;
}

INT VariantTimeToSystemTime(DATE value, SYSTEMTIME* out) {
    platform::com::DateParts parts;
    if (out == nullptr || !platform::com::PartsFromDate(value, &parts))
        return FALSE;
    // 1899-12-30, day 0, was a Saturday.
    DATE day = 0;
    platform::com::DateFromParts({parts.year, parts.month, parts.day, 0, 0, 0}, &day);
    const long dayNumber = std::lround(day);
    out->wYear = static_cast<WORD>(parts.year);
    out->wMonth = static_cast<WORD>(parts.month);
    out->wDayOfWeek = static_cast<WORD>(((dayNumber + 6) % 7 + 7) % 7);
    out->wDay = static_cast<WORD>(parts.day);
    out->wHour = static_cast<WORD>(parts.hour);
    out->wMinute = static_cast<WORD>(parts.minute);
    out->wSecond = static_cast<WORD>(parts.second);
    out->wMilliseconds = 0;
    return TRUE;
}
