#pragma once
// The text rules of the replication support: blank texts, site names compared without regard
// to case (the system's ANSI case rules) and site names written into criteria as quoted SQL
// literals. Pure functions; any thread.

#include <string>
#include <string_view>

namespace jobs {

// Whether the text is made only of characters at or below the blank (an empty text too).
bool IsBlankText(std::u16string_view text);
// The text in upper case by the ANSI rules of code page 1252.
std::u16string UpperText(std::u16string_view text);
// Whether the two texts are equal without regard to case.
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
// The text as an SQL string literal: in single quotes, its own single quotes doubled.
std::u16string SqlTextLiteral(std::u16string_view text);

} // namespace jobs
