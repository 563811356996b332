#pragma once
// Locale settings in the shape of kernel32's GetLocaleInfoA. On Linux "the user's locale" is the
// calling thread's locale (uselocale; the process locale when the thread has none of its own), so
// sessions on different threads may use different locales; nothing here locks or allocates.

#include "platform/com/win_types.h"

using LCID = DWORD;
using LCTYPE = DWORD;

// The locale of the calling user; answered from the calling thread's locale.
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
// The decimal separator of numbers.
constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;

// Copies the setting as an ANSI (code page 1252) text into data, NUL included, and returns the
// number of characters written; with size 0 returns the size needed. 0 when the locale or the
// setting is unknown, the text has no ANSI form, or data is too small.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
