#pragma once
// Dates and times as text: the compact local time stamps "YYYYMMDDhhmmss" and " hmmss", the
// check of a YYYYMMDD date and the hh:mm(:ss) forms. Thread-safe; nothing allocates.

#include <ctime>

// The local time as "%4d%02d%02d%02d%02d%02d" into buffer (at least 15 bytes); an empty text
// when the time has no local form. Returns buffer.
char* timestamp_fmt(char* buffer, std::time_t time);
// The local time of day as "%2d%02d%02d" (hour padded with a blank) into buffer (at least 7
// bytes); an empty text when the time has no local form. Returns buffer.
char* timeofday_fmt(char* buffer, std::time_t time);
char* timestamp_now(char* buffer);
char* timeofday_now(char* buffer);

// 0 when text starts with a valid date YYYYMMDD (read as "%4d%2d%2d"), else 1.
int date_check(const char* text);

// hhmm of source as hh:mm (five characters), hhmmss as hh:mm:ss (eight characters) into
// destination, which may be source; no terminator is written. Returns destination.
char* fmt_hhmm(char* destination, const char* source);
char* fmt_hhmmss(char* destination, const char* source);
