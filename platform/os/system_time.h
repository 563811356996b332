#pragma once
// SYSTEMTIME, the calendar form of a point in time that the date services exchange: a plain
// value, free to copy between threads.

#include "platform/com/win_types.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // 0 Sunday to 6 Saturday.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
