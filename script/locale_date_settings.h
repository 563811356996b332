#pragma once
// The locale date settings (date order, separators, century flag) of the date format letters and
// the date fields of records: one process-wide object guarded by a mutex, read as a copy, so a
// change never tears a reader's view. It holds the defaults below until someone sets it.

namespace script {

struct LocaleDateSettings {
    // '0' month-day-year, '1' day-month-year, '2' year-month-day; any other value reads as '1'.
    char order = '1';
    char dateSeparator = '.';
    char timeSeparator = ':';
    // Dates with four-digit years (else two).
    bool fourDigitYear = true;
};

// A copy of the current settings: those of the calling thread's locale when it has a user locale,
// else the settings below (the C locale).
LocaleDateSettings locale_date_settings();
// Replaces the settings of the C locale for every thread (start-up and tests).
void set_locale_date_settings(const LocaleDateSettings& settings);

} // namespace script
