#include "platform/dbserver/oracle_calendar_functions.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/oracle_date_functions.h"
#include "platform/dbserver/oracle_datetime.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace platform::dbserver {

namespace {

ServerError Ora(ErrorKind kind, int number, const std::string& message) {
    char code[16];
    std::snprintf(code, sizeof code, "ORA-%05d: ", number);
    return ServerError(kind, code + message, number);
}

ServerError NotADate() {
    return Ora(ErrorKind::Conversion, 1861, "literal does not match format string");
}

bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// The dates of the arguments; fails the call at one that is none.
bool DatesOf(sqlite3_context* context, int count, sqlite3_value** argv, ServerTime* dates) {
    for (int i = 0; i < count; ++i) {
        const std::optional<ServerTime> date = OracleDateArgument(argv[i]);
        if (!date) {
            FailFunction(context, NotADate());
            return false;
        }
        dates[i] = *date;
    }
    return true;
}

void ResultParts(sqlite3_context* context, const OracleDateParts& parts) {
    ServerTime time = 0;
    const OracleDateError error = OracleTimeOfParts(parts, time);
    const std::optional<std::string> text =
        error == OracleDateError::None ? FormatOracleTime(time) : std::nullopt;
    if (!text)
        return FailFunction(
            context,
            OracleDateFailure(error == OracleDateError::None ? OracleDateError::Year : error));
    ResultText(context, *text);
}

void ResultTime(sqlite3_context* context, ServerTime time) {
    const std::optional<std::string> text = FormatOracleTime(time);
    if (!text)
        return FailFunction(context, OracleDateFailure(OracleDateError::Year));
    ResultText(context, *text);
}

// The days of the month of the parts, as Oracle's calendar has them.
int DaysInMonth(OracleDateParts parts) {
    ServerTime ignored = 0;
    for (parts.day = 31; parts.day > 28; --parts.day) {
        if (OracleTimeOfParts(parts, ignored) == OracleDateError::None)
            break;
    }
    return parts.day;
}

// The parts of the first day of the next month (or year), at midnight.
OracleDateParts NextMonth(OracleDateParts parts, int months) {
    parts.day = 1;
    parts.hour = parts.minute = parts.second = 0;
    parts.month += months;
    while (parts.month > 12) {
        parts.month -= 12;
        parts.year = parts.year == -1 ? 1 : parts.year + 1; // no year 0
    }
    return parts;
}

// LAST_DAY(date): the last day of the date's month, at the date's time.
void LastDayFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    ServerTime date = 0;
    if (!DatesOf(context, 1, argv, &date))
        return;
    OracleDateParts parts = OraclePartsOfTime(date);
    parts.day = DaysInMonth(parts);
    ResultParts(context, parts);
}

// MONTHS_BETWEEN(date1, date2): whole months where both days are the same day of the month or
// both the last day of their months, else the months and the difference of the days and times
// in months of 31 days.
void MonthsBetweenFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    ServerTime dates[2] = {0, 0};
    if (!DatesOf(context, 2, argv, dates))
        return;
    const OracleDateParts a = OraclePartsOfTime(dates[0]);
    const OracleDateParts b = OraclePartsOfTime(dates[1]);
    const auto year = [](int y) { return static_cast<long long>(y < 0 ? y + 1 : y); };
    const long long months = (year(a.year) - year(b.year)) * 12 + (a.month - b.month);
    if (a.day == b.day || (a.day == DaysInMonth(a) && b.day == DaysInMonth(b)))
        return sqlite3_result_int64(context, months);
    const auto seconds = [](const OracleDateParts& p) {
        return p.hour * 3600.0 + p.minute * 60.0 + p.second;
    };
    const double days = (a.day - b.day) + (seconds(a) - seconds(b)) / 86400.0;
    sqlite3_result_double(context, static_cast<double>(months) + days / 31.0);
}

// NEXT_DAY(date, day): the first date after date that falls on the day named (in English, whole
// or by its first three letters), at the date's time.
void NextDayFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    ServerTime date = 0;
    if (!DatesOf(context, 1, argv, &date))
        return;
    static constexpr const char* kDays[] = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                            "FRIDAY", "SATURDAY", "SUNDAY"};
    const std::string name = UpperCase1252(ArgumentText(argv[1]));
    int wanted = -1;
    for (int d = 0; d < 7 && wanted < 0; ++d) {
        const std::string_view day(kDays[d]);
        if (name == day || (name.size() == 3 && day.starts_with(name)))
            wanted = d;
    }
    if (wanted < 0)
        return FailFunction(context,
                            Ora(ErrorKind::Conversion, 1846, "not a valid day of the week"));
    // Day 0, 1 January 1900, was a Monday; the count of days runs on across the change of
    // calendar, as the weekdays did.
    const ServerTime day = date >= 0 ? date / kMillisecondsPerDay
                                     : -((-date + kMillisecondsPerDay - 1) / kMillisecondsPerDay);
    const int weekday = static_cast<int>(((day % 7) + 7) % 7);
    const int ahead = (wanted - weekday + 6) % 7 + 1;
    ResultTime(context, date + ahead * kMillisecondsPerDay);
}

// vtl_ora_extract('unit', date): EXTRACT(unit FROM date) of a DATE: its year, month or day;
// Oracle keeps the time's fields to TIMESTAMP values.
void ExtractFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const std::string unit = UpperCase1252(ArgumentText(argv[0]));
    if (unit != "YEAR" && unit != "MONTH" && unit != "DAY")
        return FailFunction(
            context, Ora(ErrorKind::Syntax, 30076, "invalid extract field for extract source"));
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    ServerTime date = 0;
    if (!DatesOf(context, 1, argv + 1, &date))
        return;
    const OracleDateParts parts = OraclePartsOfTime(date);
    sqlite3_result_int(context, unit == "YEAR"    ? parts.year
                                : unit == "MONTH" ? parts.month
                                                  : parts.day);
}

constexpr SqlFunction kFunctions[] = {
    {"last_day", 1, true, LastDayFunction},
    {"months_between", 2, true, MonthsBetweenFunction},
    {"next_day", 2, true, NextDayFunction},
    {"vtl_ora_extract", 2, true, ExtractFunction},
};

} // namespace

bool IsOracleDate(sqlite3_value* value) {
    return OracleDateArgument(value).has_value();
}

void RoundOracleDate(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    ServerTime date = 0;
    if (!DatesOf(context, 1, argv, &date))
        return;
    const std::string unit = argc > 1 ? UpperCase1252(ArgumentText(argv[1])) : "DD";
    OracleDateParts parts = OraclePartsOfTime(date);
    if (unit == "YYYY" || unit == "YYY" || unit == "YY" || unit == "Y" || unit == "YEAR") {
        parts.month = parts.month >= 7 ? 13 : 1;
        return ResultParts(context, NextMonth(parts, 0));
    }
    if (unit == "MM" || unit == "MON" || unit == "MONTH")
        return ResultParts(context, NextMonth(parts, parts.day >= 16 ? 1 : 0));
    ServerTime unit_length = 0, into = 0;
    if (unit == "DD" || unit == "DDD" || unit == "J") {
        unit_length = kMillisecondsPerDay;
        into = (parts.hour * 3600 + parts.minute * 60 + parts.second) * 1000LL;
    } else if (unit == "HH" || unit == "HH12" || unit == "HH24") {
        unit_length = 3600000;
        into = (parts.minute * 60 + parts.second) * 1000LL;
    } else if (unit == "MI") {
        unit_length = 60000;
        into = parts.second * 1000LL;
    } else {
        return FailFunction(context, Ora(ErrorKind::Syntax, 1898, "too many precision specifiers"));
    }
    const ServerTime start = date - into;
    ResultTime(context, into * 2 >= unit_length ? start + unit_length : start);
}

void AttachOracleCalendarFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
