#pragma once
// GetDateFormatA: a calendar date written after a picture in the user's locale. Pure function,
// any thread.

#include "platform/os/locale_info.h"
#include "platform/os/system_time.h"

// Writes the date of time after picture into data (NUL included) and returns the number of
// characters written; with size 0 returns the size needed. The picture elements are d and dd
// (day), M and MM (month), y, yy and yyyy (year: the last digit, the last two, all four); text
// between single quotes ('' for a quote) and any other character are copied. 0 when locale is not
// LOCALE_USER_DEFAULT, flags are not 0, time or picture is null, the picture names a day or month
// by name (ddd, MMM), the date does not exist, or data is too small.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR data,
                   int size);
