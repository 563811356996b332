#pragma once
// The user's locale as the conversions of numbers, dates and texts read it: the calling thread's
// locale (uselocale; the process locale while the thread has none of its own), the same locale
// that GetLocaleInfoA and with it locale_atof answer from. A session or a test injects a user
// locale by giving its thread that locale. Nothing here locks; each call reads the thread's locale.

namespace platform::os {

struct UserLocale {
    // True for the C and POSIX locales (no user locale configured): numbers with a point and
    // dates written year-month-day with "-", as the locale-neutral texts are.
    bool neutral = true;
    char decimalSeparator = '.';
    // '0' month-day-year, '1' day-month-year, '2' year-month-day.
    char dateOrder = '2';
    char dateSeparator = '-';
    char timeSeparator = ':';
    // Dates written with four-digit years (else two).
    bool fourDigitYear = true;
};

// The settings of the calling thread's locale.
UserLocale CurrentUserLocale();

} // namespace platform::os
