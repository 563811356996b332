#pragma once
// LIKE as MS SQL Server matches it under its default collation: % any characters, _ one
// character, [abc] [a-c] one of a set, [^...] one not of it, the escape character making the next
// character plain, letters of code page 1252 without regard to case, ranges by the collation's
// order, and the text's trailing
// blanks left unmatched (those of the pattern count). Pure function; any thread.

#include <optional>
#include <string_view>

namespace platform::dbserver {

class LetterOrder;

// True when the UTF-8 text matches the pattern; escape is the escape character (one UTF-8
// character) or none. A range [a-c] holds the characters that order puts between its ends, as
// the collation orders them (Ä within [a-c]); without an order, those between their code points.
bool MatchesLike(std::string_view text, std::string_view pattern,
                 std::optional<std::string_view> escape, const LetterOrder* order = nullptr);

} // namespace platform::dbserver
