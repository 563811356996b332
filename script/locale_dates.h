#pragma once
// Dates and times between the compact forms (YYYYMMDD, hhmmss, YYYYMMDDhhmmss) and the forms of
// the locale date settings (script/locale_date_settings.h). Results are new texts, so any thread
// may call; characters missing from a too short input read as blanks.

#include "script/locale_date_settings.h"

#include <string>

// The current locale date settings.
script::LocaleDateSettings locale_init();

// YYYYMMDD as the long locale date (mode 1, ten characters), the short one (mode 0, eight
// characters), or as the century flag says (any other mode).
std::string date_from_iso(const char* iso, int mode);
// The inverse of date_from_iso: a locale date back to eight characters YYYYMMDD.
std::string date_to_iso(const char* date, int mode);
// date_from_iso with the century setting, the long and the short form.
std::string fmt_date(const char* iso);
std::string fmt_date10(const char* iso);
std::string fmt_date8(const char* iso);

// A date typed in the locale's order ("1.2.99", "1.2") as YYYYMMDD; eight blanks for 0.0.0.
std::string date_parse_iso(const char* typed);
// A typed time ("9:5") as hhmmss; a part out of range reads as 0.
std::string time_parse(const char* typed);
// The date of the first ten characters and the time from the eleventh on as YYYYMMDDhhmmss;
// fourteen blanks when the date part is blank.
std::string datetime_parse(const char* text);
// A stamp YYYYMMDDhhmmss as the long locale date, a blank and the time joined by the locale's
// time separator (nineteen characters); nineteen blanks when its first ten characters are blank.
std::string fmt_datetime(const char* stamp);
