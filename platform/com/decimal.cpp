#include "platform/com/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform::com {

namespace {

using Wide = unsigned __int128;

constexpr Wide kMantissaLimit = Wide{1} << 96;
constexpr int kMaxDigits = 29; // 10^28 < 2^96 < 10^29

Wide PowerOfTen(int exponent) {
    Wide result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

Wide Mantissa(const DECIMAL& value) {
    return (Wide{value.Hi32} << 64) | value.Lo64;
}

DECIMAL MakeDecimal(Wide mantissa, int scale, bool negative) {
    DECIMAL result{};
    result.Hi32 = static_cast<ULONG>(mantissa >> 64);
    result.Lo64 = static_cast<ULONGLONG>(mantissa);
    result.scale = static_cast<BYTE>(scale);
    result.sign = negative && mantissa != 0 ? DECIMAL_NEG : 0;
    return result;
}

// Rounds quotient up when the dropped part (remainder of divisor) is above half, or exactly half
// with an odd quotient.
Wide RoundHalfEven(Wide quotient, Wide remainder, Wide divisor) {
    const Wide twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (quotient & 1) != 0))
        return quotient + 1;
    return quotient;
}

// Divides by 10^exponent, rounding half to even.
Wide DivideRounded(Wide value, int exponent) {
    const Wide divisor = PowerOfTen(exponent);
    return RoundHalfEven(value / divisor, value % divisor, divisor);
}

// A signed 64-bit value from a magnitude and a sign; false when it does not fit.
bool ToInt64(Wide magnitude, bool negative, LONGLONG* out) {
    constexpr Wide kMaxPositive = static_cast<Wide>(std::numeric_limits<LONGLONG>::max());
    if (magnitude > kMaxPositive + (negative ? 1 : 0))
        return false;
    *out = negative ? static_cast<LONGLONG>(Wide{0} - magnitude) : static_cast<LONGLONG>(magnitude);
    return true;
}

Wide Magnitude(LONGLONG value) {
    return value < 0 ? Wide{0} - static_cast<Wide>(value) : static_cast<Wide>(value);
}

} // namespace

DECIMAL DecimalFromInt64(LONGLONG value) {
    return MakeDecimal(static_cast<ULONGLONG>(Magnitude(value)), 0, value < 0);
}

DECIMAL DecimalFromCy(CY value) {
    return MakeDecimal(static_cast<ULONGLONG>(Magnitude(value.int64)), 4, value.int64 < 0);
}

HRESULT DecimalFromDigits(std::string_view digits, int exponent, bool negative, DECIMAL* out) {
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    const long long count = static_cast<long long>(digits.size());
    if (count == 0) {
        *out = MakeDecimal(0, 0, false);
        return S_OK;
    }
    if (count + exponent > kMaxDigits)
        return DISP_E_OVERFLOW;
    // Digits beyond the 28th decimal or the 29th digit are rounded away; with more dropped than
    // there are, the value is below half of the last decimal and becomes 0.
    const long long scale = std::max(-static_cast<long long>(exponent), 0LL);
    const long long drop = std::max({0LL, scale - DECIMAL_MAX_SCALE, count - kMaxDigits});
    const long long kept = std::max(count - drop, 0LL);
    Wide mantissa = 0;
    for (long long i = 0; i < kept; ++i)
        mantissa = mantissa * 10 + static_cast<unsigned>(digits[i] - '0');
    if (drop > 0 && drop <= count) {
        const char next = digits[kept];
        const bool rest = digits.find_first_not_of('0', kept + 1) != digits.npos;
        if (next > '5' || (next == '5' && (rest || (mantissa & 1) != 0)))
            ++mantissa;
    }
    for (int i = 0; i < exponent; ++i)
        mantissa *= 10;
    long long finalScale = scale - drop;
    while (mantissa >= kMantissaLimit) {
        if (finalScale == 0)
            return DISP_E_OVERFLOW;
        mantissa = DivideRounded(mantissa, 1);
        --finalScale;
    }
    *out = MakeDecimal(mantissa, static_cast<int>(finalScale), negative);
    return S_OK;
}

HRESULT DecimalFromDouble(double value, int significantDigits, DECIMAL* out) {
    if (!std::isfinite(value))
        return DISP_E_OVERFLOW;
    // Scientific form "d.ddde+xx": the digits and the exponent of the last one.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof(text), std::fabs(value),
                                       std::chars_format::scientific, significantDigits - 1);
    const std::string_view form(text, static_cast<std::size_t>(written.ptr - text));
    const std::size_t e = form.find('e');
    std::string digits;
    for (char c : form.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    const std::string_view exponentText = form.substr(e + 1);
    std::from_chars(exponentText.data() + (exponentText[0] == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);
    exponent -= static_cast<int>(digits.size()) - 1;
    // 0.1 is 1 / 10^1, not 1000000 / 10^7: the padding zeros of the form are no digits.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    return DecimalFromDigits(digits, exponent, value < 0, out);
}

double DecimalToDouble(const DECIMAL& value) {
    const long double magnitude =
        static_cast<long double>(Mantissa(value)) / std::pow(10.0L, value.scale);
    return static_cast<double>(value.sign == DECIMAL_NEG ? -magnitude : magnitude);
}

HRESULT DecimalToInt64(const DECIMAL& value, LONGLONG* out) {
    const Wide whole = DivideRounded(Mantissa(value), value.scale);
    return ToInt64(whole, value.sign == DECIMAL_NEG, out) ? S_OK : DISP_E_OVERFLOW;
}

HRESULT DecimalToCy(const DECIMAL& value, CY* out) {
    const Wide mantissa = Mantissa(value);
    const Wide scaled = value.scale <= 4 ? mantissa * PowerOfTen(4 - value.scale)
                                         : DivideRounded(mantissa, value.scale - 4);
    return ToInt64(scaled, value.sign == DECIMAL_NEG, &out->int64) ? S_OK : DISP_E_OVERFLOW;
}

std::string DecimalMantissaDigits(const DECIMAL& value) {
    Wide mantissa = Mantissa(value);
    std::string digits;
    do {
        digits += static_cast<char>('0' + static_cast<int>(mantissa % 10));
        mantissa /= 10;
    } while (mantissa != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

bool DecimalIsZero(const DECIMAL& value) {
    return Mantissa(value) == 0;
}

bool DecimalIsValid(const DECIMAL& value) {
    return value.scale <= DECIMAL_MAX_SCALE && (value.sign == 0 || value.sign == DECIMAL_NEG);
}

} // namespace platform::com
