/*
 * Does arithmetic on 64-bit integers and floats in decimal, held in 128-bit integers, so that
 * digits an 8-byte float cannot hold are kept or their loss is reported. ExactArithmetic and
 * ExactQuotient answer with an integer, with Lost, or with Float, which leaves the operation to
 * ordinary float arithmetic. DecimalRemainder and DecimalFloat instead give the float nearest to
 * the decimal result, or none when it cannot be formed. All of them read floats through DecimalOf;
 * OperandOf and ResultExactly connect them to SQLite's values and results.
 */
#include "platform/dbserver/exact_arithmetic.h"

#include "platform/dbserver/sql_functions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sqlite3.h>

namespace platform::dbserver {

namespace {

using Wide = __int128;

// The largest integer below which every integer is an 8-byte float.
constexpr std::int64_t kFloatIntegers = std::int64_t{1} << 53;

// From 2^53 on, neighbouring integers can share one float: 9007199254740993 has none of its own.
bool BeyondFloat(std::int64_t value) {
    return value > kFloatIntegers || value < -kFloatIntegers;
}

// The float as digits * 10^power, by its text of 15 significant digits; false for a float that
// this text does not give back (a float computed as a float, kept as the float it is).
bool DecimalOf(double value, std::int64_t& digits, int& power) {
    // Infinities and NaN must go first: their text is not in the form the digit loop below
    // expects, which runs until it meets an 'e'.
    if (!std::isfinite(value))
        return false;
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", value); // d.dddddddddddddde±x: 15 digits
    // 0.1 + 0.2 computed as floats prints as 3.00000000000000e-01, which reads back as 0.3, a
    // different float, so it is turned down.
    if (std::strtod(text, nullptr) != value)
        return false;
    const bool negative = text[0] == '-';
    const char* p = text + (negative ? 1 : 0);
    std::int64_t mantissa = 0;
    int decimals = -1; // the digits behind the first
    for (; *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        mantissa = mantissa * 10 + (*p - '0');
        ++decimals;
    }
    // 0.25 prints as 2.50000000000000e-01: mantissa 250000000000000, power -1 - 14 = -15. Dropping
    // 13 zeros leaves 25 and power -2.
    power = std::atoi(p + 1) - decimals;
    // Fewer digits and a power nearer to zero leave more room in the wide integer. The test for 0
    // keeps a zero from looping forever.
    while (mantissa != 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        ++power;
    }
    digits = negative ? -mantissa : mantissa;
    return true;
}

// 10^n as a wide integer, for n up to 36; false beyond.
bool PowerOfTen(int n, Wide& out) {
    if (n < 0 || n > 36)
        return false;
    out = 1;
    for (int i = 0; i < n; ++i)
        out *= 10;
    return true;
}

// Narrows a wide result to 8 bytes; outside that range result is left untouched.
Exactness AsInteger(Wide value, std::int64_t& result) {
    if (value > std::numeric_limits<std::int64_t>::max() ||
        value < std::numeric_limits<std::int64_t>::min())
        return Exactness::Lost;
    result = static_cast<std::int64_t>(value);
    return Exactness::Integer;
}

} // namespace

Exactness ExactArithmetic(ExactOperation operation, const ArithmeticOperand& a,
                          const ArithmeticOperand& b, std::int64_t& result) {
    if (operation == ExactOperation::Divide)
        return ExactQuotient(a, b, result);
    // Two operands of one kind, or an integer that a float holds exactly, gain nothing from the
    // decimal route.
    if (a.integer == b.integer)
        return Exactness::Float;
    const ArithmeticOperand& whole = a.integer ? a : b;
    const ArithmeticOperand& real = a.integer ? b : a;
    if (!BeyondFloat(whole.whole))
        return Exactness::Float;
    std::int64_t digits = 0;
    int power = 0;
    if (!DecimalOf(real.real, digits, power))
        return Exactness::Float;
    // The float as r * 10^-decimals; the exact result times 10^decimals is scaled.
    const int decimals = power < 0 ? -power : 0;
    // One of the two factors is always 1: a power of -2 gives scale 100 and shift 1, a power of 3
    // gives scale 1 and shift 1000.
    Wide scale = 1;
    Wide shift = 1;
    if (!PowerOfTen(decimals, scale) || !PowerOfTen(power + decimals, shift))
        return Exactness::Lost; // a float far beyond or below the integer's digits
    Wide r = 0;
    if (__builtin_mul_overflow(static_cast<Wide>(digits), shift, &r))
        return Exactness::Lost;
    const Wide w = whole.whole;
    Wide scaled = 0;
    bool overflow = false;
    // A product carries the scale once, through r: 9007199254740994 * 0.5 becomes
    // 45035996273704970 over 10, that is 4503599627370497.
    if (operation == ExactOperation::Multiply) {
        overflow = __builtin_mul_overflow(w, r, &scaled);
    } else {
        // A sum needs both sides at the same scale, so the integer is widened too; left and right
        // keep the order of a and b for the subtraction.
        Wide w_scaled = 0;
        overflow = __builtin_mul_overflow(w, scale, &w_scaled);
        const Wide left = a.integer ? w_scaled : r;
        const Wide right = a.integer ? r : w_scaled;
        overflow = overflow || (operation == ExactOperation::Add
                                    ? __builtin_add_overflow(left, right, &scaled)
                                    : __builtin_sub_overflow(left, right, &scaled));
    }
    if (overflow)
        return Exactness::Lost;
    // A remainder means the exact result has a fraction, which an integer cannot carry:
    // 9007199254740993 + 0.5 is Lost.
    if (scaled % scale != 0)
        return Exactness::Lost;
    return AsInteger(scaled / scale, result);
}

Exactness ExactQuotient(const ArithmeticOperand& a, const ArithmeticOperand& b,
                        std::int64_t& result) {
    if (a.integer && b.integer) {
        if (b.whole == -1) // the only quotient beyond 8 bytes: of the least integer
            return AsInteger(-static_cast<Wide>(a.whole), result);
        // 6 / 2 gives the integer 3; 7 / 2 is left to floats; 9007199254740993 / 2 is Lost, since
        // its dividend is no longer exact as a float.
        if (a.whole % b.whole == 0) {
            result = a.whole / b.whole;
            return Exactness::Integer;
        }
        return BeyondFloat(a.whole) ? Exactness::Lost : Exactness::Float;
    }
    if (!a.integer || !BeyondFloat(a.whole))
        return Exactness::Float;
    std::int64_t digits = 0;
    int power = 0;
    // A divisor of zero is answered as Float here, before it can reach the integer division below.
    if (!DecimalOf(b.real, digits, power) || digits == 0)
        return Exactness::Float;
    // a / (digits * 10^power) = (a * 10^-power) / digits, or a / (digits * 10^power).
    Wide shift = 1;
    if (!PowerOfTen(power < 0 ? -power : power, shift))
        return Exactness::Lost;
    // For 9007199254740993 / 0.5 the numerator becomes 90071992547409930 and the denominator 5,
    // giving 18014398509481986.
    Wide numerator = a.whole;
    Wide denominator = digits;
    if (power < 0 ? __builtin_mul_overflow(numerator, shift, &numerator)
                  : __builtin_mul_overflow(denominator, shift, &denominator))
        return Exactness::Lost;
    if (numerator % denominator != 0)
        return Exactness::Lost;
    return AsInteger(numerator / denominator, result);
}

namespace {

// The operand as m * 10^p: an integer as it is, a float as the decimal of its 15 significant
// digits; false for a float that has none.
bool DecimalOperand(const ArithmeticOperand& o, Wide& m, int& p) {
    if (o.integer) {
        m = o.whole;
        p = 0;
        return true;
    }
    std::int64_t digits = 0;
    if (!DecimalOf(o.real, digits, p))
        return false;
    m = digits;
    return true;
}

// m * 10^p as the float nearest to it.
double NearestFloat(Wide m, int p) {
    // The digits are written from the back of the buffer, since printf has no format for a 128-bit
    // integer. Handing strtod the whole decimal, such as "-15e-1", rounds once, where scaling a
    // float by a power of ten could round again.
    const bool negative = m < 0;
    char digits[48];
    char* end = digits + sizeof digits;
    char* at = end;
    *--at = '\0';
    Wide magnitude = negative ? -m : m;
    // The body runs at least once, so zero is written as "0".
    do {
        *--at = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    char text[80];
    std::snprintf(text, sizeof text, "%s%se%d", negative ? "-" : "", at, p);
    return std::strtod(text, nullptr);
}

} // namespace

// Takes the remainder on decimals rather than binary floats: 1 and 0.1 become 10 and 1 at power
// -1, remainder 0, where fmod gives nearly 0.1. None for a zero divisor, a float without a
// 15-digit decimal, or operands too far apart to align.
std::optional<double> DecimalRemainder(const ArithmeticOperand& a, const ArithmeticOperand& b) {
    Wide ma = 0, mb = 0;
    int pa = 0, pb = 0;
    if (!DecimalOperand(a, ma, pa) || !DecimalOperand(b, mb, pb) || mb == 0)
        return std::nullopt;
    // Both at the smaller power; the remainder has the dividend's sign.
    Wide shift = 1;
    // The operand with the larger power is multiplied up, which keeps both whole; scaling the
    // other one down would drop digits.
    if (!PowerOfTen(pa > pb ? pa - pb : pb - pa, shift) ||
        __builtin_mul_overflow(pa > pb ? ma : mb, shift, pa > pb ? &ma : &mb))
        return std::nullopt;
    return NearestFloat(ma % mb, pa < pb ? pa : pb);
}

// Adds 0.1 and 0.2 as 1 and 2 at power -1, so the answer is the float 0.3. An empty result means
// that the decimals could not be formed or outgrew 128 bits.
std::optional<double> DecimalFloat(ExactOperation operation, const ArithmeticOperand& a,
                                   const ArithmeticOperand& b) {
    Wide ma = 0, mb = 0, m = 0;
    int pa = 0, pb = 0, p = 0;
    if (!DecimalOperand(a, ma, pa) || !DecimalOperand(b, mb, pb))
        return std::nullopt;
    switch (operation) {
    case ExactOperation::Multiply:
        if (__builtin_mul_overflow(ma, mb, &m))
            return std::nullopt;
        p = pa + pb;
        break;
    case ExactOperation::Add:
    case ExactOperation::Subtract: {
        // Both at the smaller power.
        Wide shift = 1;
        // Operands more than 36 powers apart, such as 1e30 and 1e-10, cannot be aligned and give
        // none.
        if (!PowerOfTen(pa > pb ? pa - pb : pb - pa, shift) ||
            __builtin_mul_overflow(pa > pb ? ma : mb, shift, pa > pb ? &ma : &mb))
            return std::nullopt;
        p = pa < pb ? pa : pb;
        if (operation == ExactOperation::Add ? __builtin_add_overflow(ma, mb, &m)
                                             : __builtin_sub_overflow(ma, mb, &m))
            return std::nullopt;
        break;
    }
    case ExactOperation::Divide: {
        if (mb == 0)
            return std::nullopt;
        // The dividend widened to 36 digits or more, the quotient truncated to its digits.
        int widen = 0;
        // For 2 / 3 the dividend becomes 2 * 10^36 and the quotient 36 sixes at power -36. Even a
        // divisor of 19 digits leaves the quotient at least 17. A zero dividend is not widened.
        for (Wide magnitude = ma < 0 ? -ma : ma; magnitude != 0 && magnitude < Wide(1e36);
             magnitude *= 10)
            ++widen;
        Wide shift = 1;
        if (!PowerOfTen(widen, shift) || __builtin_mul_overflow(ma, shift, &ma))
            return std::nullopt;
        m = ma / mb;
        p = pa - pb - widen;
        break;
    }
    }
    // The exact result as its decimal text, read as the float nearest to it.
    return NearestFloat(m, p);
}

// SQLite's numeric type also covers text that reads as a number, so '12' becomes an integer
// operand. Only the field that the integer flag selects is filled.
ArithmeticOperand OperandOf(sqlite3_value* number) {
    ArithmeticOperand operand;
    operand.integer = sqlite3_value_numeric_type(number) == SQLITE_INTEGER;
    if (operand.integer)
        operand.whole = sqlite3_value_int64(number);
    else
        operand.real = sqlite3_value_double(number);
    return operand;
}

// True means that a result or an error is already set on the context and the caller must set no
// other; false leaves the context untouched for the caller's float arithmetic. The lost function
// is called only when digits are lost, so each server supplies its own error.
bool ResultExactly(sqlite3_context* context, ExactOperation operation, const ArithmeticOperand& a,
                   const ArithmeticOperand& b, ServerError (*lost)()) {
    std::int64_t result = 0;
    switch (ExactArithmetic(operation, a, b, result)) {
    case Exactness::Float:
        return false;
    case Exactness::Integer:
        sqlite3_result_int64(context, result);
        return true;
    case Exactness::Lost:
        FailFunction(context, lost());
        return true;
    }
    return false;
}

// It takes the type's name, so it cannot be passed directly as the lost argument of ResultExactly,
// which calls a function without arguments; OracleDigitsLost can.
ServerError MSSqlDigitsLost(const std::string& type) {
    return ServerError(ErrorKind::Overflow,
                       "Arithmetic overflow error converting expression to data type " + type +
                           ": the value needs more than the 15 significant digits this server "
                           "keeps exactly (a whole number within the range of bigint excepted), "
                           "so it is refused.",
                       8115);
}

ServerError OracleDigitsLost() {
    return ServerError(ErrorKind::Overflow,
                       "ORA-01438: value needs more than the 15 significant digits this server "
                       "keeps exactly (a whole number of up to 18 digits excepted), so it is "
                       "refused",
                       1438);
}

void ResultOracleNumber(sqlite3_context* context, double x) {
    const double size = std::fabs(x);
    // The negated test also catches NaN, which SQLite would otherwise turn into NULL.
    if (!(size < 1e126))
        return FailFunction(context, OracleNumericOverflow());
    // Magnitudes below 1e-130 become zero rather than an error.
    sqlite3_result_double(context, size < 1e-130 ? 0.0 : x);
}

ServerError OracleNumericOverflow() {
    return ServerError(ErrorKind::Overflow, "ORA-01426: numeric overflow", 1426);
}

} // namespace platform::dbserver
