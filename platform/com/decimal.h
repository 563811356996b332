#pragma once
// Exact arithmetic on DECIMAL values for the VARIANT conversions: from and to integers, currency,
// doubles and digit strings, rounding half to even as COM does. Pure functions, any thread.

#include "platform/com/variant.h"

#include <string>
#include <string_view>

namespace platform::com {

DECIMAL DecimalFromInt64(LONGLONG value);
// Scale 4, the currency's own.
DECIMAL DecimalFromCy(CY value);
// The value digits * 10^exponent (digits: '0'-'9' only, may be empty for 0), rounded to at most
// 28 decimals and 29 digits; DISP_E_OVERFLOW when its integer part does not fit in 96 bits.
HRESULT DecimalFromDigits(std::string_view digits, int exponent, bool negative, DECIMAL* out);
// The double rounded to significantDigits digits (15 for a double, 7 for a float), as COM
// converts them; DISP_E_OVERFLOW when too large or not finite.
HRESULT DecimalFromDouble(double value, int significantDigits, DECIMAL* out);

double DecimalToDouble(const DECIMAL& value);
// Rounded to a whole number; DISP_E_OVERFLOW outside the 64-bit range.
HRESULT DecimalToInt64(const DECIMAL& value, LONGLONG* out);
// Rounded to four decimals; DISP_E_OVERFLOW outside the currency's range.
HRESULT DecimalToCy(const DECIMAL& value, CY* out);
// The 96-bit mantissa in decimal digits, without sign or point ("0" for zero).
std::string DecimalMantissaDigits(const DECIMAL& value);
bool DecimalIsZero(const DECIMAL& value);
// A scale of at most 28 and a sign of 0 or DECIMAL_NEG; the functions above expect it.
bool DecimalIsValid(const DECIMAL& value);

} // namespace platform::com
