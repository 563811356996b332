#pragma once
// The calendar form of a DATE (days since 1899-12-30, the fraction the time of day, also for
// negative values) for the years 100 to 9999, to the second. Pure functions, any thread.

#include "platform/com/variant.h"

namespace platform::com {

struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// False when a part is out of its range (year 100-9999, the day within its month, 0-23, 0-59,
// 0-59).
bool DateFromParts(const DateParts& parts, DATE* out);
// Rounded to the nearest second; false for a value outside 100-01-01 to 9999-12-31 23:59:59.
bool PartsFromDate(DATE value, DateParts* out);
// True for a finite value inside that range.
bool DateIsValid(DATE value);

} // namespace platform::com
