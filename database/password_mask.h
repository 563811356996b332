#pragma once
// The log form of record-write statements: the values of password columns are shown masked, so
// that no stored password reaches a log. Pure functions.

#include <string>
#include <string_view>

namespace database {

// What a log shows in place of a password column's value.
inline constexpr char16_t kMaskedValue[] = u"***";

// True when the column's name contains PASSWORD, case ignored.
bool IsPasswordColumn(std::u16string_view name);

// The literal as a log shows it: kMaskedValue for a password column, else the literal itself.
std::u16string LogLiteral(std::u16string_view column, const std::u16string& literal);

} // namespace database
