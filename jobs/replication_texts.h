#pragma once
// The text rules of the replication support: blank texts, site names compared without regard
// to case (EqualNoCase of jobs/wide_text_case.h) and site names written into criteria as quoted SQL
// literals. Pure functions; any thread.

#include "jobs/wide_text_case.h"

#include <string>
#include <string_view>

namespace jobs {

// Whether the text is made only of characters at or below the blank (an empty text too).
bool IsBlankText(std::u16string_view text);
// The text in upper case by the ANSI rules of code page 1252.
std::u16string UpperText(std::u16string_view text);
// The text as an SQL string literal: in single quotes, its own single quotes doubled.
std::u16string SqlTextLiteral(std::u16string_view text);

} // namespace jobs
