#include "platform/dbserver/oracle_date_functions.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/exact_arithmetic.h"
#include "platform/dbserver/oracle_datetime.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <sqlite3.h>

namespace platform::dbserver {

namespace {

ServerError Ora(ErrorKind kind, int number, const char* message) {
    char text[160];
    std::snprintf(text, sizeof text, "ORA-%05d: %s", number, message);
    return ServerError(kind, text, number);
}

// The date as its text; a date beyond Oracle's range fails the call.
void ResultDate(sqlite3_context* context, ServerTime time) {
    const std::optional<std::string> text = FormatOracleTime(time);
    if (!text)
        return FailFunction(context, OracleDateFailure(OracleDateError::Year));
    ResultText(context, *text);
}

// The value as a number for arithmetic; false (and the call failed) when it is none.
bool NumberOf(sqlite3_context* context, sqlite3_value* value, sqlite3_value*& number) {
    const int type = sqlite3_value_numeric_type(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        number = value;
        return true;
    }
    FailFunction(context, Ora(ErrorKind::Conversion, 1722, "invalid number"));
    return false;
}

ServerTime AddDays(ServerTime time, double days) {
    return time + static_cast<ServerTime>(std::llround(days * kMillisecondsPerDay));
}

void SysdateFunction(sqlite3_context* context, int, sqlite3_value**) {
    const ServerTime now = LocalServerNow();
    ResultDate(context, now - now % 1000); // a DATE holds whole seconds
}

void Arithmetic(sqlite3_context* context, sqlite3_value** argv, bool plus) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const std::optional<ServerTime> a = OracleDateArgument(argv[0]);
    const std::optional<ServerTime> b = OracleDateArgument(argv[1]);
    if (a && b) {
        if (plus)
            return FailFunction(context, Ora(ErrorKind::Syntax, 975, "date + date not allowed"));
        return sqlite3_result_double(context, static_cast<double>(*a - *b) / kMillisecondsPerDay);
    }
    if (b && !plus)
        return FailFunction(context, Ora(ErrorKind::Conversion, 932,
                                         "inconsistent datatypes: expected NUMBER got DATE"));
    sqlite3_value* x = nullptr;
    sqlite3_value* y = nullptr;
    if ((!a && !NumberOf(context, argv[0], x)) || (!b && !NumberOf(context, argv[1], y)))
        return;
    if (a || b) {
        const double days = sqlite3_value_double(a ? y : x);
        return ResultDate(context, AddDays(a ? *a : *b, plus ? days : -days));
    }
    if (sqlite3_value_numeric_type(x) == SQLITE_INTEGER &&
        sqlite3_value_numeric_type(y) == SQLITE_INTEGER) {
        const sqlite3_int64 l = sqlite3_value_int64(x), r = sqlite3_value_int64(y);
        sqlite3_int64 sum = 0;
        if (!(plus ? __builtin_add_overflow(l, r, &sum) : __builtin_sub_overflow(l, r, &sum)))
            return sqlite3_result_int64(context, sum);
    }
    if (ResultExactly(context, plus ? ExactOperation::Add : ExactOperation::Subtract, OperandOf(x),
                      OperandOf(y), OracleDigitsLost))
        return;
    // NUMBER arithmetic is decimal: 0.1 + 0.2 is 0.3; a sum beyond NUMBER's range fails.
    if (const std::optional<double> result = DecimalFloat(
            plus ? ExactOperation::Add : ExactOperation::Subtract, OperandOf(x), OperandOf(y)))
        return ResultOracleNumber(context, *result);
    const double l = sqlite3_value_double(x), r = sqlite3_value_double(y);
    ResultOracleNumber(context, plus ? l + r : l - r);
}

void AddFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    Arithmetic(context, argv, true);
}

void SubtractFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    Arithmetic(context, argv, false);
}

// The start of the unit of a TRUNC format ("DD", "MM", "YYYY", "HH24", "MI", ...); none for a
// format that Oracle does not know.
std::optional<ServerTime> TruncateDate(ServerTime time, const std::string& format) {
    OracleDateParts parts = OraclePartsOfTime(time);
    const std::string unit = UpperCase1252(format);
    const bool year =
        unit == "YYYY" || unit == "YYY" || unit == "YY" || unit == "Y" || unit == "YEAR";
    const bool month = year || unit == "MM" || unit == "MON" || unit == "MONTH";
    const bool day = month || unit == "DD" || unit == "DDD" || unit == "J";
    const bool hour = day || unit == "HH" || unit == "HH24" || unit == "HH12";
    if (!hour && unit != "MI")
        return std::nullopt;
    if (year)
        parts.month = 1;
    if (month)
        parts.day = 1;
    if (day)
        parts.hour = 0;
    if (hour)
        parts.minute = 0;
    parts.second = 0;
    ServerTime cut = 0;
    OracleTimeOfParts(parts, cut);
    return cut;
}

// TRUNC(date [, format]) or TRUNC(number [, digits]).
void TruncFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    if (const std::optional<ServerTime> date = OracleDateArgument(argv[0])) {
        const auto cut = TruncateDate(*date, argc > 1 ? ArgumentText(argv[1]) : "DD");
        if (!cut)
            return FailFunction(context,
                                Ora(ErrorKind::Syntax, 1898, "too many precision specifiers"));
        return ResultDate(context, *cut);
    }
    sqlite3_value* number = nullptr;
    if (!NumberOf(context, argv[0], number))
        return;
    if (sqlite3_value_numeric_type(number) == SQLITE_INTEGER && argc == 1)
        return sqlite3_result_int64(context, sqlite3_value_int64(number));
    const double scale = std::pow(10.0, argc > 1 ? sqlite3_value_int(argv[1]) : 0);
    sqlite3_result_double(context, std::trunc(sqlite3_value_double(number) * scale) / scale);
}

bool IsLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Reads up to width digits of text at pos into value; false when there is none.
bool ReadDigits(const std::string& text, size_t& pos, size_t width, int& value) {
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < width && text[pos] >= '0' && text[pos] <= '9')
        value = value * 10 + (text[pos++] - '0');
    return pos > start;
}

// TO_DATE(text, format) for the format elements SYYYY (a year BC negative), YYYY, YY, MM, DD,
// HH24, HH, MI and SS; any other character of the format matches itself or, when it is a
// punctuation mark, any punctuation.
std::optional<ServerError> ParseByFormat(const std::string& text, const std::string& format,
                                         ServerTime& time) {
    const ServerError kMismatch = OracleDateFailure(OracleDateError::Mismatch);
    const std::string f = UpperCase1252(format);
    OracleDateParts parts;
    int& year = parts.year;
    size_t pos = 0;
    for (size_t i = 0; i < f.size();) {
        struct Element {
            const char* name;
            size_t width;
            int* target;
        };
        const Element elements[] = {
            {"SYYYY", 4, &year},    {"YYYY", 4, &year},       {"HH24", 2, &parts.hour},
            {"YY", 2, &year},       {"MM", 2, &parts.month},  {"DD", 2, &parts.day},
            {"HH", 2, &parts.hour}, {"MI", 2, &parts.minute}, {"SS", 2, &parts.second}};
        bool matched = false;
        for (const Element& e : elements) {
            const size_t n = std::char_traits<char>::length(e.name);
            if (f.compare(i, n, e.name) != 0)
                continue;
            const bool negative = e.name[0] == 'S' && pos < text.size() && text[pos] == '-';
            pos += negative ? 1 : 0;
            if (!ReadDigits(text, pos, e.width, *e.target))
                return pos < text.size() && IsLetterOrDigit(text[pos])
                           ? OracleDateFailure(OracleDateError::NotNumeric)
                           : kMismatch;
            if (negative)
                year = -year;
            if (e.target == &year && n == 2)
                year += 2000;
            i += n;
            matched = true;
            break;
        }
        if (matched)
            continue;
        if (pos >= text.size())
            return kMismatch;
        const char c = f[i];
        const bool punctuation = !IsLetterOrDigit(c) && !IsLetterOrDigit(text[pos]);
        if (!punctuation && c != text[pos])
            return kMismatch;
        ++i;
        ++pos;
    }
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos != text.size())
        return Ora(ErrorKind::Conversion, 1830,
                   "date format picture ends before converting "
                   "entire input string");
    const OracleDateError error = OracleTimeOfParts(parts, time);
    if (error != OracleDateError::None)
        return OracleDateFailure(error);
    return std::nullopt;
}

void ToDateFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    }
    const std::string text = ArgumentText(argv[0]);
    ServerTime time = 0;
    if (argc == 1) {
        const OracleDateError error = ParseOracleTime(text, time);
        if (error != OracleDateError::None)
            return FailFunction(context, OracleDateFailure(error));
        return ResultDate(context, time);
    }
    if (const std::optional<ServerError> error = ParseByFormat(text, ArgumentText(argv[1]), time))
        return FailFunction(context, *error);
    ResultDate(context, time);
}

// vtl_ora_date_fits(value): the check of a DATE column, true for NULL and a date; a text that is
// no date fails with Oracle's error for it, a number with ORA-00932.
void DateFitsFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        break;
    case SQLITE_TEXT: {
        ServerTime time = 0;
        const OracleDateError error = ParseOracleTime(ArgumentText(argv[0]), time);
        if (error != OracleDateError::None)
            return FailFunction(context, OracleDateFailure(error));
        break;
    }
    default:
        return FailFunction(context, Ora(ErrorKind::Conversion, 932,
                                         "inconsistent datatypes: expected DATE got NUMBER"));
    }
    sqlite3_result_int(context, 1);
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_ora_date_fits", 1, true, DateFitsFunction},
    {"vtl_sysdate", 0, false, SysdateFunction},
    {"getdate", 0, false, SysdateFunction},
    {"vtl_ora_add", 2, true, AddFunction},
    {"vtl_ora_subtract", 2, true, SubtractFunction},
    {"trunc", 1, true, TruncFunction},
    {"trunc", 2, true, TruncFunction},
    {"to_date", 1, true, ToDateFunction},
    {"to_date", 2, true, ToDateFunction},
};

} // namespace

void AttachOracleDateFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

std::optional<ServerTime> OracleDateArgument(sqlite3_value* value) {
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    const std::string text = ArgumentText(value);
    ServerTime time = 0;
    if (text.find_first_of("-:") == std::string::npos ||
        ParseOracleTime(text, time) != OracleDateError::None)
        return std::nullopt;
    return time;
}

} // namespace platform::dbserver
