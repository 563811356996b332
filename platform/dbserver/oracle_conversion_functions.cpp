#include "platform/dbserver/oracle_conversion_functions.h"

#include "platform/com/code_page.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/exact_arithmetic.h"
#include "platform/dbserver/oracle_date_functions.h"
#include "platform/dbserver/oracle_datetime.h"
#include "platform/dbserver/oracle_number_format.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace platform::dbserver {

namespace {

ServerError InvalidNumber() {
    return ServerError(ErrorKind::Conversion, "ORA-01722: invalid number", 1722);
}

// A text as Oracle reads a number: blanks around, a sign, digits with one point, an exponent.
std::optional<double> NumberOfText(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        const size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == start)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

// TO_CHAR(number, format) for the elements 9, 0, "." or "D", "," or "G", and FM; none for a
// format with another element. A number beyond the format's digits is "#" in every place.
std::optional<std::string> FormatNumber(double number, std::string format) {
    const std::string upper = UpperCase1252(format);
    const bool fill_mode = upper.starts_with("FM");
    if (fill_mode)
        format = format.substr(2);
    const size_t point = format.find_first_of(".Dd");
    const std::string whole = format.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : format.substr(point + 1);
    for (const char c : whole + fraction) {
        if (c != '9' && c != '0' && c != ',' && c != 'G' && c != 'g')
            return std::nullopt;
    }
    int decimals = 0;
    for (const char c : fraction)
        decimals += c == '9' || c == '0';
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(number));
    const std::string digits = text;
    const size_t digits_point = digits.find('.');
    std::string whole_digits = digits.substr(0, digits_point);
    const std::string fraction_digits =
        digits_point == std::string::npos ? "" : digits.substr(digits_point + 1);
    if (whole_digits == "0")
        whole_digits.clear();
    const bool negative =
        number < 0 &&
        (!whole_digits.empty() || fraction_digits.find_first_not_of('0') != std::string::npos);
    size_t places = 0;
    for (const char c : whole)
        places += c == '9' || c == '0';
    const size_t width = format.size() + 1;
    if (whole_digits.size() > places)
        return std::string(fill_mode ? width - 1 : width, '#');
    // The whole part from the right: a place from the first 0 of the format on shows a digit.
    const size_t first_zero = whole.find('0');
    std::string out;
    size_t next = whole_digits.size();
    for (size_t k = whole.size(); k-- > 0;) {
        const char c = whole[k];
        if (c == '9' || c == '0') {
            if (next > 0) {
                out.insert(out.begin(), whole_digits[--next]);
            } else if (first_zero != std::string::npos && k >= first_zero) {
                out.insert(out.begin(), '0');
            } else {
                out.insert(out.begin(), ' ');
            }
        } else {
            out.insert(out.begin(), next > 0 ? ',' : ' ');
        }
    }
    std::string tail;
    if (point != std::string::npos) {
        tail = ".";
        size_t d = 0;
        for (const char c : fraction) {
            if (c == '9' || c == '0')
                tail += fraction_digits[d++];
        }
        if (fill_mode) { // trailing zeros of 9 places go
            size_t keep = tail.size();
            size_t place = fraction.size();
            while (keep > 1 && tail[keep - 1] == '0' && place > 0 && fraction[place - 1] == '9') {
                --keep;
                --place;
            }
            tail.resize(keep);
        }
    }
    const size_t lead = out.find_first_not_of(' ');
    std::string body = lead == std::string::npos ? "" : out.substr(lead);
    size_t blanks = lead == std::string::npos ? out.size() : lead;
    if (body.empty() && tail.size() <= 1) {
        body = "0";
        blanks -= blanks > 0;
    }
    std::string result = std::string(blanks, ' ') + (negative ? "-" : " ") + body + tail;
    if (fill_mode)
        result.erase(0, result.find_first_not_of(' '));
    return result;
}

const char* const kMonthNames[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                   "MAY",       "JUNE",     "JULY",     "AUGUST",
                                   "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
const char* const kDayNames[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                 "THURSDAY", "FRIDAY", "SATURDAY"};

// A name as the format element is written: "MON" in capitals, "Mon" with one, "mon" small.
std::string NameAs(std::string name, const std::string& element, bool pad, size_t width) {
    if (pad && name.size() < width)
        name.append(width - name.size(), ' ');
    if (element.size() > 1 && element[0] >= 'A' && element[0] <= 'Z' && element[1] >= 'a' &&
        element[1] <= 'z')
        return name.substr(0, 1) + LowerCase1252(name.substr(1));
    if (element[0] >= 'a' && element[0] <= 'z')
        return LowerCase1252(name);
    return name;
}

// TO_CHAR(date, format); none for a format element Oracle does not know here.
std::optional<std::string> FormatDate(ServerTime time, const std::string& format) {
    const OracleDateParts p = OraclePartsOfTime(time);
    const std::string f = UpperCase1252(format);
    std::string out;
    bool pad = true; // FM switches the padding of names and numbers off and on
    const auto number = [&](long value, int width) {
        char text[16];
        std::snprintf(text, sizeof text, "%0*ld", pad ? width : 1, value);
        out += text;
    };
    const long year = p.year < 0 ? -p.year : p.year;
    // The day of the week from the days since 1900-01-01, a Monday.
    const long day_of_week = static_cast<long>(((time / kMillisecondsPerDay) % 7 + 7 + 1) % 7);
    for (size_t i = 0; i < f.size();) {
        const auto is = [&](const char* element) {
            return f.compare(i, std::strlen(element), element) == 0;
        };
        const std::string rest = format.substr(i);
        if (is("FM")) {
            pad = !pad;
            i += 2;
        } else if (is("YYYY") || is("SYYYY")) {
            const size_t n = is("SYYYY") ? 5 : 4;
            if (n == 5 && p.year < 0)
                out += '-';
            number(year, 4);
            i += n;
        } else if (is("RR") || is("YY")) {
            number(year % 100, 2);
            i += 2;
        } else if (is("MONTH")) {
            out += NameAs(kMonthNames[p.month - 1], rest, pad, 9);
            i += 5;
        } else if (is("MON")) {
            out += NameAs(std::string(kMonthNames[p.month - 1]).substr(0, 3), rest, false, 0);
            i += 3;
        } else if (is("MM")) {
            number(p.month, 2);
            i += 2;
        } else if (is("DAY")) {
            out += NameAs(kDayNames[day_of_week], rest, pad, 9);
            i += 3;
        } else if (is("DY")) {
            out += NameAs(std::string(kDayNames[day_of_week]).substr(0, 3), rest, false, 0);
            i += 2;
        } else if (is("DD")) {
            number(p.day, 2);
            i += 2;
        } else if (is("HH24")) {
            number(p.hour, 2);
            i += 4;
        } else if (is("HH12") || is("HH")) {
            number(p.hour % 12 == 0 ? 12 : p.hour % 12, 2);
            i += is("HH12") ? 4 : 2;
        } else if (is("MI")) {
            number(p.minute, 2);
            i += 2;
        } else if (is("SS")) {
            number(p.second, 2);
            i += 2;
        } else if (is("AM") || is("PM")) {
            out += NameAs(p.hour < 12 ? "AM" : "PM", rest, false, 0);
            i += 2;
        } else if (f[i] == '"') {
            const size_t close = format.find('"', i + 1);
            if (close == std::string::npos)
                return std::nullopt;
            out += format.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (std::isalnum(static_cast<unsigned char>(f[i]))) {
            return std::nullopt;
        } else {
            out += format[i++];
        }
    }
    return out;
}

// TO_CHAR(value [, format]).
void ToCharFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<ServerTime> date = OracleDateArgument(argv[0]);
    if (date) {
        const auto text = FormatDate(*date, argc > 1 ? ArgumentText(argv[1]) : "DD-MON-RR");
        if (!text)
            return FailFunction(
                context,
                ServerError(ErrorKind::Syntax, "ORA-01821: date format not recognized", 1821));
        return ResultText(context, *text);
    }
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        if (argc == 1)
            return ResultText(context, ArgumentText(argv[0]));
        return FailFunction(context, InvalidNumber());
    }
    if (argc == 1)
        return ResultText(context, OracleNumberText(argv[0]));
    const auto text = FormatNumber(sqlite3_value_double(argv[0]), ArgumentText(argv[1]));
    if (!text)
        return FailFunction(context, ServerError(ErrorKind::Syntax,
                                                 "ORA-01481: invalid number format model", 1481));
    ResultText(context, *text);
}

// TO_NUMBER(text [, format]): a format model read as oracle_number_format.h says.
void ToNumberFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_value(context, argv[0]);
    std::string text = ArgumentText(argv[0]);
    if (argc > 1) {
        const std::string format = ArgumentText(argv[1]);
        FormattedNumber read = ReadFormattedNumber(text, format);
        switch (read.outcome) {
        case FormattedNumber::Outcome::Number:
            text = std::move(read.plain);
            break;
        case FormattedNumber::Outcome::NotANumber:
            return FailFunction(context, InvalidNumber());
        case FormattedNumber::Outcome::NotServed:
            return FailFunction(context,
                                ServerError(ErrorKind::NotSupported,
                                            "not served by this personality: the number format "
                                            "model '" +
                                                format + "' of TO_NUMBER"));
        case FormattedNumber::Outcome::BadFormat:
            return FailFunction(
                context,
                ServerError(ErrorKind::Syntax, "ORA-01481: invalid number format model", 1481));
        }
    }
    const std::optional<double> number = NumberOfText(text);
    if (!number)
        return FailFunction(context, InvalidNumber());
    if (std::trunc(*number) == *number && std::fabs(*number) < 9.2e18)
        return sqlite3_result_int64(context, static_cast<sqlite3_int64>(*number));
    ResultOracleNumber(context, *number); // beyond NUMBER's range ORA-01426, below it 0
}

// DECODE(value, search, result [, search, result ...] [, default]).
void DecodeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc < 3)
        return FailFunction(
            context,
            ServerError(ErrorKind::Syntax, "ORA-00938: not enough arguments for function", 938));
    const int first_type = sqlite3_value_type(argv[1]);
    const bool numbers = first_type == SQLITE_INTEGER || first_type == SQLITE_FLOAT;
    const auto number_of = [&](sqlite3_value* value, double& out) {
        const int type = sqlite3_value_numeric_type(value);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
            return false;
        out = sqlite3_value_double(value);
        return true;
    };
    double value_number = 0;
    const bool value_null = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    if (numbers && !value_null && !number_of(argv[0], value_number))
        return FailFunction(context, InvalidNumber());
    const std::string value_text = value_null || numbers ? std::string() : ArgumentText(argv[0]);
    int k = 1;
    for (; k + 1 < argc; k += 2) {
        const bool search_null = sqlite3_value_type(argv[k]) == SQLITE_NULL;
        bool match = value_null && search_null;
        if (!value_null && !search_null) {
            if (numbers) {
                double search = 0;
                if (!number_of(argv[k], search))
                    return FailFunction(context, InvalidNumber());
                match = search == value_number;
            } else {
                match = ArgumentText(argv[k]) == value_text;
            }
        }
        if (match)
            return sqlite3_result_value(context, argv[k + 1]);
    }
    if (k < argc)
        return sqlite3_result_value(context, argv[k]);
    sqlite3_result_null(context);
}

// The characters of a value, as code page 1252 bytes.
std::string Characters(sqlite3_value* value) {
    return platform::com::Utf8ToAnsi(ArgumentText(value));
}

// LPAD and RPAD(text, length [, pad]): the text cut to length characters, or padded to them on
// the left (LPAD) or the right (RPAD).
void Pad(sqlite3_context* context, int argc, sqlite3_value** argv, bool left) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    const sqlite3_int64 length = static_cast<sqlite3_int64>(sqlite3_value_double(argv[1]));
    const std::string text = Characters(argv[0]);
    const std::string pad = argc > 2 ? Characters(argv[2]) : " ";
    if (length < 1 || pad.empty())
        return sqlite3_result_null(context);
    const size_t n = static_cast<size_t>(length);
    if (text.size() >= n)
        return ResultText(context, platform::com::AnsiToUtf8(text.substr(0, n)));
    std::string out;
    while (out.size() < n - text.size())
        out += pad;
    out.resize(n - text.size());
    ResultText(context, platform::com::AnsiToUtf8(left ? out + text : text + out));
}

void LpadFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Pad(context, argc, argv, true);
}

void RpadFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Pad(context, argc, argv, false);
}

// A letter or digit of code page 1252.
bool IsAlphanumeric(unsigned char c) {
    return std::isalnum(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A || c == 0x8C ||
           c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F || c == 0xAA ||
           c == 0xB5 || c == 0xBA;
}

// INITCAP(text): the first letter of each word in capitals, the others small; words are
// separated by characters that are neither letters nor digits.
void InitcapFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    std::string out;
    bool in_word = false;
    for (const char c : Characters(argv[0])) {
        const std::string character = platform::com::AnsiToUtf8(std::string(1, c));
        out += in_word ? LowerCase1252(character) : UpperCase1252(character);
        in_word = IsAlphanumeric(static_cast<unsigned char>(c));
    }
    ResultText(context, out);
}

// TRANSLATE(text, from, to): each character of text that is in from replaced by the character
// at its place in to, or left out where to is shorter; NULL for a NULL argument (and so for an
// empty one, as Oracle holds no empty text) and for an empty result.
void TranslateFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::string from = Characters(argv[1]);
    const std::string to = Characters(argv[2]);
    if (from.empty() || to.empty())
        return sqlite3_result_null(context);
    std::string out;
    for (const char c : Characters(argv[0])) {
        const size_t at = from.find(c);
        if (at == std::string::npos)
            out += c;
        else if (at < to.size())
            out += to[at];
    }
    if (out.empty())
        return sqlite3_result_null(context);
    ResultText(context, platform::com::AnsiToUtf8(out));
}

// INSTR(text, search [, start [, occurrence]]): the position of the occurrence of search from
// start on (backwards from the end for a negative start); 0 when there is none.
void InstrFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::string text = Characters(argv[0]);
    const std::string search = Characters(argv[1]);
    const sqlite3_int64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    const sqlite3_int64 occurrence = argc > 3 ? sqlite3_value_int64(argv[3]) : 1;
    if (occurrence < 1)
        return FailFunction(
            context,
            ServerError(ErrorKind::Conversion,
                        "ORA-01428: argument '" + std::to_string(occurrence) + "' is out of range",
                        1428));
    const sqlite3_int64 size = static_cast<sqlite3_int64>(text.size());
    if (start == 0 || search.empty() || std::llabs(start) > size)
        return sqlite3_result_int(context, 0);
    sqlite3_int64 found = 0;
    if (start > 0) {
        size_t from = static_cast<size_t>(start - 1);
        for (sqlite3_int64 n = 0; n < occurrence; ++n) {
            const size_t at = text.find(search, from);
            if (at == std::string::npos)
                return sqlite3_result_int(context, 0);
            found = static_cast<sqlite3_int64>(at) + 1;
            from = at + 1;
        }
    } else {
        size_t from = static_cast<size_t>(size + start);
        for (sqlite3_int64 n = 0; n < occurrence; ++n) {
            const size_t at = text.rfind(search, from);
            if (at == std::string::npos)
                return sqlite3_result_int(context, 0);
            found = static_cast<sqlite3_int64>(at) + 1;
            if (at == 0 && n + 1 < occurrence)
                return sqlite3_result_int(context, 0);
            from = at - 1;
        }
    }
    sqlite3_result_int64(context, found);
}

// ADD_MONTHS(date, months): the same day that many months on; the last day of a month, or a day
// the new month lacks, gives the new month's last day.
void AddMonthsFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(context);
    const std::optional<ServerTime> date = OracleDateArgument(argv[0]);
    if (!date)
        return FailFunction(context,
                            ServerError(ErrorKind::Conversion,
                                        "ORA-01861: literal does not match format string", 1861));
    const int numeric = sqlite3_value_numeric_type(argv[1]);
    if (numeric != SQLITE_INTEGER && numeric != SQLITE_FLOAT)
        return FailFunction(context, InvalidNumber());
    const auto months = static_cast<long long>(sqlite3_value_double(argv[1]));
    OracleDateParts p = OraclePartsOfTime(*date);
    // The days of a month, as Oracle's calendar has them.
    const auto days_in = [](OracleDateParts parts) {
        ServerTime ignored = 0;
        for (parts.day = 31; parts.day > 28; --parts.day) {
            if (OracleTimeOfParts(parts, ignored) == OracleDateError::None)
                break;
        }
        return parts.day;
    };
    const bool last_day = p.day == days_in(p);
    // Counted in months from year 0 of the astronomers' years (1 BC is 0).
    const long long index =
        static_cast<long long>(p.year < 0 ? p.year + 1 : p.year) * 12 + (p.month - 1) + months;
    long long year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    p.month = static_cast<int>(index - year * 12 + 1);
    if (year <= 0)
        --year;
    if (year < -4712 || year > 9999)
        return FailFunction(context, OracleDateFailure(OracleDateError::Year));
    p.year = static_cast<int>(year);
    const int days = days_in(p);
    if (last_day || p.day > days)
        p.day = days;
    ServerTime time = 0;
    const OracleDateError error = OracleTimeOfParts(p, time);
    if (error != OracleDateError::None)
        return FailFunction(context, OracleDateFailure(error));
    const std::optional<std::string> text = FormatOracleTime(time);
    if (!text)
        return FailFunction(context, OracleDateFailure(OracleDateError::Year));
    ResultText(context, *text);
}

// vtl_ora_date_literal('YYYY-MM-DD'): the date of a DATE literal, at midnight.
void DateLiteralFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const std::string text = ArgumentText(argv[0]);
    OracleDateParts parts;
    size_t pos = text.starts_with("-") ? 1 : 0;
    int* const fields[] = {&parts.year, &parts.month, &parts.day};
    for (size_t f = 0; f < 3; ++f) {
        if (f > 0 && (pos >= text.size() || text[pos++] != '-'))
            return FailFunction(context, OracleDateFailure(OracleDateError::Mismatch));
        const size_t start = pos;
        *fields[f] = 0;
        while (pos < text.size() && pos - start < (f == 0 ? 4u : 2u) &&
               std::isdigit(static_cast<unsigned char>(text[pos])))
            *fields[f] = *fields[f] * 10 + (text[pos++] - '0');
        if (pos == start)
            return FailFunction(context, OracleDateFailure(OracleDateError::Mismatch));
    }
    if (pos != text.size())
        return FailFunction(context, OracleDateFailure(OracleDateError::Mismatch));
    if (text.starts_with("-"))
        parts.year = -parts.year;
    ServerTime time = 0;
    const OracleDateError error = OracleTimeOfParts(parts, time);
    if (error != OracleDateError::None)
        return FailFunction(context, OracleDateFailure(error));
    const std::optional<std::string> date = FormatOracleTime(time);
    if (!date)
        return FailFunction(context, OracleDateFailure(OracleDateError::Year));
    ResultText(context, *date);
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_ora_date_literal", 1, true, DateLiteralFunction},
    {"to_char", 1, true, ToCharFunction},
    {"to_char", 2, true, ToCharFunction},
    {"to_number", 1, true, ToNumberFunction},
    {"to_number", 2, true, ToNumberFunction},
    {"decode", -1, true, DecodeFunction},
    {"lpad", 2, true, LpadFunction},
    {"lpad", 3, true, LpadFunction},
    {"rpad", 2, true, RpadFunction},
    {"rpad", 3, true, RpadFunction},
    {"initcap", 1, true, InitcapFunction},
    {"translate", 3, true, TranslateFunction},
    {"instr", 2, true, InstrFunction},
    {"instr", 3, true, InstrFunction},
    {"instr", 4, true, InstrFunction},
    {"add_months", 2, true, AddMonthsFunction},
};

} // namespace

std::string OracleNumberText(sqlite3_value* value) {
    if (sqlite3_value_numeric_type(value) == SQLITE_INTEGER)
        return std::to_string(sqlite3_value_int64(value));
    const double number = sqlite3_value_double(value);
    char text[400];
    std::snprintf(text, sizeof text, "%.15g", number);
    std::string out = text;
    if (out.find('e') != std::string::npos) {
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(number))));
        std::snprintf(text, sizeof text, "%.*f", std::max(0, 14 - exponent), number);
        out = text;
    }
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.')
            out.pop_back();
    }
    if (out.starts_with("0."))
        out.erase(0, 1);
    else if (out.starts_with("-0."))
        out.erase(1, 1);
    return out;
}

void AttachOracleConversionFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
