#pragma once
// The form in which a client's record key may be looked up: the key without its surrounding
// blanks and with its decimal commas written as points, when that is a plain decimal number.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The digits of a key's type (every QELKEY column is DECIMAL(18,5)): before the decimal mark and
// after it.
inline constexpr std::size_t kKeyWholeDigits = 13;
inline constexpr std::size_t kKeyFractionDigits = 5;

// The normalised key ("12,5" gives "12.5", ",5" gives ".5", "007" gives "7", the zeros after the
// fifth decimal place dropped), or none when the key is not digits with at most one decimal mark
// (signs, letters, quotes, blanks inside, a second mark, no digit) or is beyond the key type (more
// than 13 digits before the mark, a digit other than 0 after the fifth place): no key has it, so
// it is not looked up.
std::optional<std::string> NormaliseLookupKey(std::string_view key);

} // namespace base
