#pragma once
// Date and time values as MS SQL Server's datetime counts them: milliseconds since 1900-01-01
// 00:00 in local time, without a zone. Held in the database as texts of one form,
// "YYYY-MM-DD HH:MM:SS" with ".mmm" only when the milliseconds are not zero, so that equal
// times are equal texts and texts sort in time order. Parsing, the formats of CONVERT's styles,
// day arithmetic and DATEDIFF. Pure functions, any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dbserver {

using ServerTime = std::int64_t;

constexpr ServerTime kMillisecondsPerDay = 86400000;

// The order in which a session reads the month, day and year of a date written in numbers
// (SET DATEFORMAT); a connection starts with mdy, the order of the server's default language.
enum class DateOrder { MDY, DMY, YMD, YDM, MYD, DYM };
// The order of a name of SET DATEFORMAT ("dmy", any case); none for another name.
std::optional<DateOrder> DateOrderNamed(std::string_view name);

// "YYYYMMDD", "YYYY", "Mon DD YYYY" (or the month's full name, as the server's default language
// writes dates) or "HH:MM[:SS[.fff]]" alone, or a date followed by blanks (or "T") and a time; a
// time may end in AM or PM; blanks around are ignored. A date of three numbers separated by "/",
// "-" or "." (the same twice), one of them the year of four digits, is read in the order: the
// year is the number of four digits wherever it stands, the month and day the other two in the
// order's sequence of month and day (so "2023-10-01" is 1 October under mdy, 10 January under
// dmy, as the server reads it). Two texts are read year, month, day in every order: the ISO form
// "YYYY-MM-DDTHH:MM..." and the form in which the database keeps a time, "YYYY-MM-DD HH:MM:SS"
// with ".mmm" or without (FormatServerTime), so that a kept value is never read again as
// another time. None for anything else or an impossible date.
std::optional<ServerTime> ParseServerTime(std::string_view text, DateOrder order = DateOrder::MDY);
// Text in a date style of CONVERT: 101 mm/dd/yyyy, 102 yyyy.mm.dd, 103 dd/mm/yyyy,
// 104 dd.mm.yyyy, any other style as ParseServerTime in the order mdy: a style is read alike
// whatever the session's order.
std::optional<ServerTime> ParseServerTimeInStyle(std::string_view text, int style);
std::string FormatServerTime(ServerTime time);
// The text of CONVERT(varchar, time, style); false for a style it does not know.
bool FormatServerTimeInStyle(ServerTime time, int style, std::string& out);

// The server's two types of time. A datetime holds 1753-01-01 to 9999-12-31 in steps of 1/300
// second, a smalldatetime 1900-01-01 to 2079-06-06 in minutes.
enum class ServerTimeType { DateTime, SmallDateTime };
// The time as the type keeps it: a datetime rounded to its steps (.000, .003, .007; .999 to the
// next second), a smalldatetime to the minute (29.998 seconds down, 29.999 up); none when the
// rounded time is beyond the type's range.
std::optional<ServerTime> KeptServerTime(ServerTime time, ServerTimeType type);

// A number of days (the fraction is the time of day) as a time, and back.
ServerTime ServerTimeOfDays(double days);
double DaysOfServerTime(ServerTime time);

// The local time now, to the millisecond (the clock of GETDATE and of every default "now").
ServerTime LocalServerNow();

// The full name of a datepart the server knows but refuses for a datetime in DATEADD (add) or
// DATEDIFF: tzoffset and iso_week, and for DATEADD microsecond and nanosecond; empty for any
// other datepart.
std::string_view DatepartRefusedForDateTime(std::string_view datepart, bool add);

// DATEDIFF(datepart, from, to): the number of datepart boundaries crossed, weeks from Sunday
// to Sunday; none for a datepart that the server does not know (year yy yyyy, quarter qq q,
// month mm m, dayofyear dy y, day dd d, weekday dw w, week wk ww, hour hh, minute mi n,
// second ss s, millisecond ms, microsecond mcs, nanosecond ns). Microseconds and nanoseconds
// beyond any int are held at some value beyond it.
std::optional<std::int64_t> ServerTimeDifference(std::string_view datepart, ServerTime from,
                                                 ServerTime to);

// DATEADD(datepart, number, time), with the dateparts of DATEDIFF and weekday (dw, w): a month,
// quarter or year added keeps the day within its month (January 31 plus a month is the last day
// of February). known is false for a datepart the server does not know; none for a time beyond
// the server's range.
std::optional<ServerTime> ServerTimeAdd(std::string_view datepart, std::int64_t number,
                                        ServerTime time, bool& known);

} // namespace platform::dbserver
