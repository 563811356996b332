#pragma once
// How Oracle's TO_NUMBER(text, format) reads a text by a number format model. Served elements:
// 9 and 0 (a digit), "." or D (the decimal point), "," or G (a group separator), S (a sign, first
// or last), $ (first) and FM (fill mode, first). The text's digits are aligned with the format's
// from its decimal point: a text of more whole or fraction digits than the format has, a group
// separator where the format has none, or any other character is no number (ORA-01722). A format
// with another element is refused as not served, one that is no format at all fails with
// ORA-01481. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace platform::dbserver {

struct FormattedNumber {
    enum class Outcome { Number, NotANumber, NotServed, BadFormat };
    Outcome outcome = Outcome::BadFormat;
    std::string plain; // of a Number: [-]digits[.digits], as a number literal writes it
};

FormattedNumber ReadFormattedNumber(std::string_view text, std::string_view format);

} // namespace platform::dbserver
