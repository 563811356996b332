#pragma once
// The OLE date arithmetic between a DATE (days since 1899-12-30, the fraction the time of day) and
// the calendar form SYSTEMTIME, for the years 100 to 9999. Pure functions, any thread.

#include "platform/com/variant.h"
#include "platform/os/system_time.h"

// The DATE of the calendar time (milliseconds and day of week are not read): TRUE, or FALSE for a
// time that does not exist (day beyond its month, hour 24, a year outside 100-9999).
INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* out);
// The calendar time of the DATE, rounded to the second, with its day of week and 0 milliseconds:
// TRUE, or FALSE for a value outside 0100-01-01 to 9999-12-31 23:59:59.
INT VariantTimeToSystemTime(DATE value, SYSTEMTIME* out);
