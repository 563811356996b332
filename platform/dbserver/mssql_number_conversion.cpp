/*
 * Turns an SQLite value into the result the server gives for converting it to a number type, or
 * into the server's error. MSSqlNumberTypeOf first reads a type's text into its kind and limits;
 * ResultAsNumberType then chooses a path by how SQLite stores the value. Texts go to one reader
 * per kind, numbers to NumberToType. Decimals from both sides are handled as strings of digits in
 * DecimalText, so rounding and the precision check are done on decimal digits and not on a binary
 * float. Each path ends by setting one result or one error on the context, and nothing is kept
 * between calls.
 */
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
#include <vector>

namespace platform::dbserver {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text without the blanks the server ignores around a number.
std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::string_view();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A decimal number text: its sign, integer digits and fraction digits (no exponent).
struct DecimalText {
    // The sign stands apart from the digits, so rounding works on the magnitude alone and -2.5
    // goes to -3 just as 2.5 goes to 3.
    bool negative = false;
    std::string integer;
    std::string fraction;
};

// Reads [sign] digits [. digits] with at least one digit; false for anything else.
bool ReadDecimal(std::string_view text, DecimalText& number) {
    // Digits are appended, so number must come in freshly constructed. After a false return it may
    // be partly filled and is not to be used.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number.negative = text[i++] == '-';
    while (i < text.size() && IsDigit(text[i]))
        number.integer += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            number.fraction += text[i++];
    }
    // The whole text must be used up, and one side of the point may be empty: "12." and ".5" are
    // read, while ".", "+" and "1 2" are refused.
    return i == text.size() && !(number.integer.empty() && number.fraction.empty());
}

// The number rounded half away from zero to scale fraction digits, as decimal digits.
void RoundToScale(DecimalText& number, int scale) {
    // The scale must not be negative, since it becomes an unsigned count of digits to keep.
    const size_t keep = static_cast<size_t>(scale);
    if (number.fraction.size() <= keep) {
        number.fraction.resize(keep, '0');
    } else {
        // The first dropped digit alone decides, as half or more of the last kept place means five
        // or more there.
        bool up = number.fraction[keep] >= '5';
        number.fraction.resize(keep);
        std::string digits = number.integer + number.fraction;
        // The carry runs leftwards through the nines. With 9.995 at scale 2 the kept digits "999"
        // become "000" and up is still set.
        for (size_t i = digits.size(); up && i-- > 0;) {
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            up = false;
        }
        // A carry left over needs a new leading digit: "000" becomes "1000", which splits into 10
        // and 00. This also makes ".5" at scale 0 into 1, where no digit was kept at all.
        if (up)
            digits.insert(digits.begin(), '1');
        number.integer = digits.substr(0, digits.size() - keep);
        number.fraction = digits.substr(digits.size() - keep);
    }
    // Leading zeros go, so that the size of integer is the count of digits the precision checks
    // compare. A zero integer part ends up empty, and ResultDecimal writes its "0" back.
    const size_t first = number.integer.find_first_not_of('0');
    number.integer.erase(0, first == std::string::npos ? number.integer.size() : first);
}

ServerError ConversionFailed(std::string_view text, const MSSqlNumberType& type) {
    return ServerError(ErrorKind::Conversion,
                       "Conversion failed when converting the varchar value '" + std::string(text) +
                           "' to data type " + type.name + ".",
                       245);
}

ServerError ErrorConverting(const MSSqlNumberType& type) {
    return ServerError(ErrorKind::Conversion,
                       "Error converting data type varchar to " + type.name + ".", 8114);
}

ServerError Overflow(std::string_view from, const MSSqlNumberType& type) {
    return ServerError(ErrorKind::Overflow,
                       "Arithmetic overflow error converting " + std::string(from) +
                           " to data type " + type.name + ".",
                       8115);
}

// A varchar read as an integer type: blanks, a sign and digits; no text at all is 0.
void TextToInteger(sqlite3_context* context, const MSSqlNumberType& type, std::string_view text) {
    const std::string_view number = Trimmed(text);
    // Blanks alone count as no text here and give 0, as in TextToFloat; TextToDecimal refuses them
    // with 8114.
    if (number.empty())
        return sqlite3_result_int(context, 0);
    DecimalText read;
    // Any point is refused, even in "12." or "12.0", which ReadDecimal accepts. The message quotes
    // the text as given, blanks included.
    if (!ReadDecimal(number, read) || read.integer.empty() || number.find('.') != number.npos)
        return FailFunction(context, ConversionFailed(text, type));
    const size_t first = read.integer.find_first_not_of('0');
    const std::string digits = first == std::string::npos ? "0" : read.integer.substr(first);
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // otherwise be taken for this call's.
    errno = 0;
    char* end = nullptr;
    const std::string signed_digits = (read.negative ? "-" : "") + digits;
    const long long value = std::strtoll(signed_digits.c_str(), &end, 10);
    // On overflow strtoll returns the nearest 64-bit limit, which lies within bigint's range, so
    // the range test alone would let it through.
    if (errno != ERANGE && value >= type.low && value <= type.high)
        return sqlite3_result_int64(context, value);
    // The error for a value out of range depends on the type: 248 for int, 8114 for bigint, 244
    // for the smaller ones. The comparison relies on MSSqlNumberTypeOf having turned "integer"
    // into "int".
    if (type.name == "int")
        return FailFunction(context, ServerError(ErrorKind::Overflow,
                                                 "The conversion of the varchar value '" +
                                                     std::string(text) +
                                                     "' overflowed an int column. Maximum "
                                                     "integer value exceeded.",
                                                 248));
    if (type.name == "bigint")
        return FailFunction(context, ErrorConverting(type));
    return FailFunction(context, ServerError(ErrorKind::Overflow,
                                             "The conversion of the varchar value '" +
                                                 std::string(text) + "' overflowed an " +
                                                 (type.name == "smallint" ? "INT2" : "INT1") +
                                                 " column. Use a larger integer column.",
                                             244));
}

// The decimal digits as the call's result: an integer while it has no fraction and fits.
void ResultDecimal(sqlite3_context* context, const DecimalText& number) {
    const std::string text = (number.negative ? "-" : "") +
                             (number.integer.empty() ? std::string("0") : number.integer) +
                             (number.fraction.empty() ? "" : "." + number.fraction);
    // A fraction of zeros only counts as none: "12.00" gives the integer 12, as strtoll stops at
    // the point. A whole number beyond 64 bits falls through to the double below.
    if (number.fraction.find_first_not_of('0') == std::string::npos) {
        errno = 0;
        const long long whole = std::strtoll(text.c_str(), nullptr, 10);
        if (errno != ERANGE)
            return sqlite3_result_int64(context, whole);
    }
    sqlite3_result_double(context, std::strtod(text.c_str(), nullptr));
}

// A varchar read as a decimal: blanks, a sign, digits and a point, rounded to the scale.
void TextToDecimal(sqlite3_context* context, const MSSqlNumberType& type, std::string_view text) {
    DecimalText number;
    if (!ReadDecimal(Trimmed(text), number))
        return FailFunction(context, ErrorConverting(type));
    RoundToScale(number, type.scale);
    // Checked after rounding, which can add a digit: 999.995 as decimal(5,2) becomes 1000.00, four
    // digits where three are allowed, and fails with 8115.
    if (number.integer.size() > static_cast<size_t>(type.precision - type.scale))
        return FailFunction(context, Overflow("varchar", type));
    ResultDecimal(context, number);
}

// A varchar read as a float: a decimal number with an optional exponent; no text at all is 0.
void TextToFloat(sqlite3_context* context, const MSSqlNumberType& type, std::string_view text) {
    const std::string number(Trimmed(text));
    if (number.empty())
        return sqlite3_result_double(context, 0);
    const size_t exponent = number.find_first_of("eE");
    DecimalText mantissa;
    // The form is checked before strtod sees the text, because strtod also takes "inf", "nan" and
    // hexadecimal. Without an exponent the substr covers the whole text.
    bool valid = ReadDecimal(std::string_view(number).substr(0, exponent), mantissa);
    if (valid && exponent != std::string::npos) {
        size_t i = exponent + 1;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            ++i;
        // At least one digit must follow the exponent's sign: "1e5" and "1e-5" pass, "1e" and
        // "1e+" do not.
        valid = i < number.size();
        for (; i < number.size(); ++i)
            valid = valid && IsDigit(number[i]);
    }
    const double value = valid ? std::strtod(number.c_str(), nullptr) : 0;
    // A well-formed text can still be too large: "1e400" becomes infinity and is refused with the
    // same 8114.
    if (!valid || !std::isfinite(value))
        return FailFunction(context, ErrorConverting(type));
    sqlite3_result_double(context, value);
}

// A number (an integer or a float of SQLite) converted to the type.
void NumberToType(sqlite3_context* context, const MSSqlNumberType& type, sqlite3_value* value) {
    const bool integer = sqlite3_value_type(value) == SQLITE_INTEGER;
    switch (type.kind) {
    case MSSqlNumberType::Kind::Integer: {
        // A fraction is cut off, as the server converts a number to an integer type.
        const double real = sqlite3_value_double(value);
        // Integers are compared as integers, since a double cannot hold every 64-bit value
        // exactly.
        if (integer) {
            const sqlite3_int64 number = sqlite3_value_int64(value);
            if (number < type.low || number > type.high)
                return FailFunction(context, Overflow("expression", type));
            return sqlite3_result_int64(context, number);
        }
        const double cut = std::trunc(real);
        // Written as a negation so that NaN, which fails every comparison, is refused too. The
        // second test is needed for bigint: its high limit rounds up to 2^63 as a double, and
        // casting that to 64 bits would be undefined.
        if (!(cut >= static_cast<double>(type.low) && cut <= static_cast<double>(type.high)) ||
            cut >= 9223372036854775807.0)
            return FailFunction(context, Overflow("expression", type));
        return sqlite3_result_int64(context, static_cast<sqlite3_int64>(cut));
    }
    case MSSqlNumberType::Kind::Decimal: {
        // The number's decimal digits: an integer's exactly, a float's to its 15 significant
        // digits, the decimal it was written as (2.55, not the float's 2.54999...), up to 20
        // places (at most 38 digits before the point here, so the buffer holds them).
        char text[128];
        const double real = sqlite3_value_double(value);
        if (integer) {
            std::snprintf(text, sizeof text, "%lld", sqlite3_value_int64(value));
        } else if (std::fabs(real) < 1e38) {
            // The power of ten of the first digit sets the places printed: 1234.5 has magnitude 3,
            // so 11 places, 15 digits in all. Zero is set apart because its logarithm is not
            // finite.
            const int magnitude =
                real == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(real))));
            std::snprintf(text, sizeof text, "%.*f", std::clamp(14 - magnitude, 0, 20), real);
        } else
            return FailFunction(context, Overflow("numeric", type));
        DecimalText number;
        ReadDecimal(text, number);
        // With 2.55 the text is "2.55000000000000", so scale 1 gives 2.6.
        RoundToScale(number, type.scale);
        if (number.integer.size() > static_cast<size_t>(type.precision - type.scale))
            return FailFunction(context, Overflow("numeric", type));
        return ResultDecimal(context, number);
    }
    case MSSqlNumberType::Kind::Float:
        return sqlite3_result_value(context, value);
    }
}

} // namespace

// Letter case does not matter. Sizes are collected for every type but used for decimals alone, so
// float(24) reads as float.
std::optional<MSSqlNumberType> MSSqlNumberTypeOf(std::string_view type) {
    std::string name;
    size_t i = 0;
    while (i < type.size() && std::isalpha(static_cast<unsigned char>(type[i])))
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(type[i++])));
    std::vector<int> sizes;
    while (i < type.size()) {
        const char c = type[i];
        if (IsDigit(c)) {
            int size = 0;
            // The bound keeps size from overflowing an int. A longer run of digits is split, but
            // its first piece is already over 38 and so is refused below as a precision or scale.
            for (; i < type.size() && IsDigit(type[i]) && size < 1000; ++i)
                size = size * 10 + (type[i] - '0');
            sizes.push_back(size);
        } else if (c == ' ' || c == '(' || c == ',' || (c == ')' && i + 1 == type.size())) {
            ++i;
        } else {
            return std::nullopt; // another word after the type's name
        }
    }
    MSSqlNumberType number;
    number.name = name;
    if (name == "int" || name == "integer") {
        number.name = "int";
        number.low = INT32_MIN;
        number.high = INT32_MAX;
    } else if (name == "smallint") {
        number.low = INT16_MIN;
        number.high = INT16_MAX;
    } else if (name == "tinyint") {
        // Only the upper limit is set; the lower one stays at the struct's default.
        number.high = 255;
    } else if (name == "bigint") {
        number.low = INT64_MIN;
        number.high = INT64_MAX;
    } else if (name == "decimal" || name == "numeric") {
        number.kind = MSSqlNumberType::Kind::Decimal;
        // Both spellings get one name, which the error messages then show.
        number.name = "numeric";
        if (!sizes.empty())
            number.precision = sizes[0];
        if (sizes.size() > 1)
            number.scale = sizes[1];
        if (number.precision < 1 || number.precision > 38 || number.scale > number.precision)
            return std::nullopt;
    } else if (name == "float" || name == "real" || name == "double") {
        number.kind = MSSqlNumberType::Kind::Float;
        number.name = name == "real" ? "real" : "float";
    } else {
        return std::nullopt;
    }
    return number;
}

void ResultAsNumberType(sqlite3_context* context, const MSSqlNumberType& type,
                        sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return sqlite3_result_null(context);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return NumberToType(context, type, value);
    default:
        break;
    }
    // The readers take views, so this string has to outlive the calls below. Whatever is not NULL
    // or a number arrives here, blobs included.
    const std::string text = ArgumentText(value);
    switch (type.kind) {
    case MSSqlNumberType::Kind::Integer:
        return TextToInteger(context, type, text);
    case MSSqlNumberType::Kind::Decimal:
        return TextToDecimal(context, type, text);
    case MSSqlNumberType::Kind::Float:
        return TextToFloat(context, type, text);
    }
}

} // namespace platform::dbserver
