#pragma once
// The form in which a client's record key may be looked up: the key without its surrounding
// blanks and with its decimal commas written as points, when that is a plain decimal number.

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The normalised key ("12,5" gives "12.5", ",5" gives ".5"), or none when the key is not digits
// with at most one decimal mark (signs, letters, quotes, blanks inside, a second mark, no digit):
// such a key is not looked up.
std::optional<std::string> NormaliseLookupKey(std::string_view key);

} // namespace base
