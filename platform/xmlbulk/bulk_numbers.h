#pragma once
// The numbers of an export data file's values: whole numbers held to a column's range, and
// floating-point numbers in the form of xsd:double (a sign, digits with an optional point, an
// optional exponent). A text that is no such number, or one beyond the range, gives none: it is
// never read as the low bits of a longer number. Pure functions; any thread.

#include <optional>
#include <string>

namespace platform::xmlbulk {

// An optional sign and decimal digits, nothing else, within min..max.
std::optional<long long> WholeNumberIn(const std::string& text, long long min, long long max);
// A finite double of that form (no blanks, no "INF" or "NaN", no hexadecimal).
std::optional<double> FloatingNumber(const std::string& text);

} // namespace platform::xmlbulk
