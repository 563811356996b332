#include "platform/dbserver/mssql_convert_function.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/mssql_date_functions.h"
#include "platform/dbserver/mssql_number_conversion.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver {

namespace {

constexpr long kMaxLength = -1;     // (max): no limit
constexpr long kDefaultLength = 30; // a character type without a length

// "varchar(20)" as the name and the length; none for a text that is no type.
struct TargetType {
    std::string name; // lower case
    long length = kDefaultLength;
};

bool ReadType(const std::string& text, TargetType& type) {
    size_t i = 0;
    while (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        type.name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return !type.name.empty();
    if (text[i] != '(' || text.back() != ')')
        return false;
    const std::string inside = text.substr(i + 1, text.size() - i - 2);
    if (strcasecmp(inside.c_str(), "max") == 0) {
        type.length = kMaxLength;
        return true;
    }
    char* end = nullptr;
    type.length = std::strtol(inside.c_str(), &end, 10);
    // "(p, s)" of a decimal: the precision is read, the scale ignored.
    return end != inside.c_str() && type.length > 0 && (*end == '\0' || *end == ',');
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (name == n)
            return true;
    }
    return false;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void ToCharacters(sqlite3_context* context, const TargetType& type, sqlite3_value* value,
                  int style) {
    std::string text = ArgumentText(value);
    if (style >= 0 && sqlite3_value_type(value) == SQLITE_TEXT) {
        // A datetime value (a text of the server's datetime form) in the style asked for.
        const auto time = ParseServerTime(text);
        if (time && FormatServerTime(*time) == text && !FormatServerTimeInStyle(*time, style, text))
            return FailFunction(context,
                                ServerError(ErrorKind::Syntax,
                                            std::to_string(style) +
                                                " is not a valid style number when converting "
                                                "from datetime to a character string.",
                                            281));
    }
    if (type.length != kMaxLength) {
        const size_t length = static_cast<size_t>(type.length);
        const int value_type = sqlite3_value_type(value);
        if ((value_type == SQLITE_INTEGER || value_type == SQLITE_FLOAT) && text.size() > length) {
            // A number is never cut: an int shows as "*", a decimal fails, as on the server.
            const sqlite3_int64 number = sqlite3_value_int64(value);
            if (value_type == SQLITE_INTEGER && number >= INT32_MIN && number <= INT32_MAX)
                return ResultText(context, "*");
            return FailFunction(context, ServerError(ErrorKind::Overflow,
                                                     "Arithmetic overflow error converting "
                                                     "numeric to data type " +
                                                         type.name + ".",
                                                     8115));
        }
        text.resize(BytesOfCharacters(text, length));
        if (type.name == "char" || type.name == "nchar") {
            const size_t count = CharacterCount(text);
            if (count < length)
                text.append(length - count, ' ');
        }
    }
    ResultText(context, text);
}

void ToDateTime(sqlite3_context* context, const TargetType& type, sqlite3_value* value, int style) {
    const ServerTimeType time_type =
        type.name == "smalldatetime" ? ServerTimeType::SmallDateTime : ServerTimeType::DateTime;
    std::optional<ServerError> error;
    std::optional<ServerTime> time;
    if (sqlite3_value_type(value) == SQLITE_TEXT && style >= 0) {
        time = ParseServerTimeInStyle(ArgumentText(value), style);
        if (!time)
            return FailFunction(context, DateConversionError(value));
        time = KeptServerTime(*time, time_type);
        if (!time)
            return FailFunction(context, DateRangeError(time_type));
    } else {
        time = KeptServerTimeOfValue(value, time_type, SessionDateOrder(context), error);
        if (!time)
            return FailFunction(context, *error);
    }
    ResultText(context, FormatServerTime(*time));
}

// A bit: 1 for every number but 0; of a text the words TRUE and FALSE (case ignored) or an
// integer, else 245.
void ToBit(sqlite3_context* context, const TargetType& type, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return sqlite3_result_int(context, sqlite3_value_int64(value) != 0 ? 1 : 0);
    case SQLITE_FLOAT:
        return sqlite3_result_int(context, sqlite3_value_double(value) != 0 ? 1 : 0);
    default: {
        const std::string text = Trimmed(ArgumentText(value));
        if (strcasecmp(text.c_str(), "TRUE") == 0)
            return sqlite3_result_int(context, 1);
        if (strcasecmp(text.c_str(), "FALSE") == 0)
            return sqlite3_result_int(context, 0);
        char* end = nullptr;
        errno = 0;
        const long long number = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno == ERANGE)
            return FailFunction(
                context, ServerError(ErrorKind::Conversion,
                                     "Conversion failed when converting the varchar value '" +
                                         text + "' to data type " + type.name + ".",
                                     245));
        sqlite3_result_int(context, number != 0 ? 1 : 0);
    }
    }
}

// money and smallmoney: a number rounded to 4 decimals, failing beyond the type's range (8115); a
// text of digits with a sign and a decimal point only (no exponent), else 235. A text is read in
// decimal, so that the limits are told apart where a float would not tell them.
void ToMoney(sqlite3_context* context, const TargetType& type, sqlite3_value* value) {
    using Units = __int128; // ten-thousandths
    const Units high = type.name == "smallmoney" ? Units(2147483647) : Units(INT64_MAX);
    const auto within = [&](Units units) { return units <= high && units >= -high - 1; };
    const auto overflow = [&] {
        FailFunction(context, ServerError(ErrorKind::Overflow,
                                          "Arithmetic overflow error converting expression to "
                                          "data type " +
                                              type.name + ".",
                                          8115));
    };
    if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        if (!within(Units(sqlite3_value_int64(value)) * 10000))
            return overflow();
        return sqlite3_result_value(context, value);
    }
    if (sqlite3_value_type(value) == SQLITE_FLOAT) {
        const double number = std::round(sqlite3_value_double(value) * 10000);
        if (!std::isfinite(number) || std::fabs(number) >= 1e19 || !within(Units(number)))
            return overflow();
        return sqlite3_result_double(context, number / 10000);
    }
    const std::string text = Trimmed(ArgumentText(value));
    size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    const bool negative = at == 1 && text[0] == '-';
    Units units = 0;
    int digits = 0, decimals = -1; // decimals: the digits read after the point
    bool beyond = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        ++digits;
        if (decimals >= 4) {
            // The fifth decimal rounds; the others are cut off.
            if (decimals++ == 4 && c >= '5')
                ++units;
            continue;
        }
        if (decimals >= 0)
            ++decimals;
        units = units * 10 + (c - '0');
        beyond = beyond || units > Units(INT64_MAX) * 100;
        if (beyond)
            units = Units(INT64_MAX) * 100;
    }
    if (digits == 0 || at != text.size())
        return FailFunction(context,
                            ServerError(ErrorKind::Conversion,
                                        "Cannot convert a char value to money. The char value "
                                        "has incorrect syntax.",
                                        235));
    for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d)
        units *= 10;
    if (negative)
        units = -units;
    if (beyond || !within(units))
        return overflow();
    sqlite3_result_double(context, static_cast<double>(units) / 10000);
}

// The value converted to the number type (type_text read as type); false for another type.
bool ResultAsNumber(sqlite3_context* context, const std::string& type_text, const TargetType& type,
                    sqlite3_value* value) {
    if (const auto number = MSSqlNumberTypeOf(type_text))
        ResultAsNumberType(context, *number, value);
    else if (type.name == "bit")
        ToBit(context, type, value);
    else if (IsOneOf(type.name, {"money", "smallmoney"}))
        ToMoney(context, type, value);
    else
        return false;
    return true;
}

// A binary value converted to an integer type, as the server converts it: its rightmost bytes,
// as many as the type holds, read as a big-endian integer (tinyint unsigned, the others signed).
// Another number type is not served.
void BinaryToInteger(sqlite3_context* context, const TargetType& type, sqlite3_value* value) {
    const int width = type.name == "tinyint"                         ? 1
                      : type.name == "smallint"                      ? 2
                      : type.name == "int" || type.name == "integer" ? 4
                      : type.name == "bigint"                        ? 8
                                                                     : 0;
    if (width == 0)
        return FailFunction(context, ServerError(ErrorKind::NotSupported,
                                                 "not served by this personality: a conversion "
                                                 "of binary to " +
                                                     type.name));
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(value));
    const int size = sqlite3_value_bytes(value);
    std::uint64_t bits = 0;
    for (int i = std::max(0, size - width); i < size; ++i)
        bits = bits << 8 | bytes[i];
    if (width < 8 && type.name != "tinyint" && (bits >> (8 * width - 1)) != 0)
        bits |= ~std::uint64_t{0} << (8 * width); // negative: the sign extended
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(bits));
}

// vtl_convert('type', value [, style])
void ConvertFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    TargetType type;
    const std::string type_text = ArgumentText(argv[0]);
    if (!ReadType(type_text, type))
        return FailFunction(
            context, ServerError(ErrorKind::Syntax,
                                 "Type " + type_text + " is not a defined system type.", 243));
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const int style =
        argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? sqlite3_value_int(argv[2]) : -1;
    if (IsOneOf(type.name, {"char", "varchar", "nchar", "nvarchar", "text", "ntext", "sysname"}))
        return ToCharacters(context, type, argv[1], style);
    if (IsOneOf(type.name, {"datetime", "smalldatetime"}))
        return ToDateTime(context, type, argv[1], style);
    if (sqlite3_value_type(argv[1]) == SQLITE_BLOB)
        return BinaryToInteger(context, type, argv[1]);
    if (ResultAsNumber(context, type_text, type, argv[1]))
        return;
    FailFunction(context, ServerError(ErrorKind::Syntax,
                                      "Type " + type_text + " is not a defined system type.", 243));
}

// vtl_scaled_text(value, scale [, 'type']): a decimal or money number as the server writes it
// into a character type, with scale digits after the point ('5.00'); a text stays as it is.
// Beyond the length of the type it fails (8115), as the server's conversion of a decimal does.
void ScaledTextFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const int kind = sqlite3_value_type(argv[0]);
    if (kind != SQLITE_INTEGER && kind != SQLITE_FLOAT)
        return sqlite3_result_value(context, argv[0]);
    const int scale = std::clamp(sqlite3_value_int(argv[1]), 0, 38);
    std::string text;
    if (kind == SQLITE_INTEGER) {
        text = std::to_string(sqlite3_value_int64(argv[0]));
        if (scale > 0)
            text += "." + std::string(static_cast<size_t>(scale), '0');
    } else {
        char* formatted = sqlite3_mprintf("%.*f", scale, sqlite3_value_double(argv[0]));
        text = formatted ? formatted : "";
        sqlite3_free(formatted);
    }
    TargetType type;
    if (argc > 2 && ReadType(ArgumentText(argv[2]), type) && type.length != kMaxLength) {
        const size_t length = static_cast<size_t>(type.length);
        if (text.size() > length)
            return FailFunction(context, ServerError(ErrorKind::Overflow,
                                                     "Arithmetic overflow error converting "
                                                     "numeric to data type " +
                                                         type.name + ".",
                                                     8115));
        if (type.name == "char" || type.name == "nchar")
            text.append(length - text.size(), ' ');
    }
    ResultText(context, text);
}

// The float as the server writes it in a style: 0 at most 6 significant digits, with an
// exponent where the number is below 0.0001 or of more than 6 digits before its point
// ('1.23457e+006', '1e-005', '0.333333'); 1 and 2 always with an exponent, of 8 and of 16
// digits ('1.2345670e+006'). An exponent has at least 3 digits.
std::string FloatText(double number, int style) {
    char text[64];
    std::snprintf(text, sizeof text, style == 1 ? "%.7e" : style == 2 ? "%.15e" : "%.6g", number);
    std::string written = text;
    const size_t exponent = written.find('e');
    if (exponent != std::string::npos && exponent + 2 < written.size()) {
        const size_t digits = written.size() - exponent - 2;
        if (digits < 3)
            written.insert(exponent + 2, 3 - digits, '0');
    }
    return written;
}

// vtl_float_text(value, style [, 'type']): a float value as the server writes it into a
// character type (FloatText); a text stays as it is. Beyond the length of the type it fails
// (8115).
void FloatTextFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const int kind = sqlite3_value_type(argv[0]);
    if (kind != SQLITE_INTEGER && kind != SQLITE_FLOAT)
        return sqlite3_result_value(context, argv[0]);
    const std::string text = FloatText(sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1]));
    TargetType type;
    if (argc > 2 && ReadType(ArgumentText(argv[2]), type) && type.length != kMaxLength &&
        text.size() > static_cast<size_t>(type.length))
        return FailFunction(context,
                            ServerError(ErrorKind::Overflow,
                                        "Arithmetic overflow error converting float to data "
                                        "type " +
                                            type.name + ".",
                                        8115));
    ResultText(context, text);
}

// vtl_datetime_days(time, rounded): a datetime's days since 1900-01-01 as CAST converts it to a
// number: a float whose fraction is the time of day in the type's steps of 1/300 second, or with
// rounded 1 the whole day nearest to it (noon and after the next day).
void DateTimeDaysFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const std::optional<ServerTime> time = ServerTimeOfValue(argv[0], SessionDateOrder(context));
    if (!time)
        return FailFunction(context, DateConversionError(argv[0]));
    const ServerTime within = ((*time % kMillisecondsPerDay) + kMillisecondsPerDay) %
                              kMillisecondsPerDay;
    const sqlite3_int64 day = (*time - within) / kMillisecondsPerDay;
    constexpr sqlite3_int64 kStepsPerDay = 300LL * 86400;
    const sqlite3_int64 steps = (within * 3 + 5) / 10; // milliseconds to 1/300 second
    if (sqlite3_value_int(argv[1]) != 0)
        return sqlite3_result_int64(context, day + (steps * 2 >= kStepsPerDay ? 1 : 0));
    sqlite3_result_double(context,
                          static_cast<double>(day) + static_cast<double>(steps) / kStepsPerDay);
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_float_text", 2, true, FloatTextFunction},
    {"vtl_float_text", 3, true, FloatTextFunction},
    {"vtl_convert", 2, true, ConvertFunction},
    {"vtl_convert", 3, true, ConvertFunction},
    {"vtl_scaled_text", 2, true, ScaledTextFunction},
    {"vtl_scaled_text", 3, true, ScaledTextFunction},
    {"vtl_datetime_days", 2, true, DateTimeDaysFunction},
};

} // namespace

bool ResultAsMSSqlNumber(sqlite3_context* context, std::string_view type, sqlite3_value* value) {
    const std::string type_text(type);
    TargetType target;
    return ReadType(type_text, target) && ResultAsNumber(context, type_text, target, value);
}

void AttachMSSqlConvertFunction(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
