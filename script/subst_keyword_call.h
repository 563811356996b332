#pragma once
// The parenthesised call form that several substitution functions share: "(", blanks, a keyword
// (compared without regard to case) and what follows it up to the balancing ")". Plain functions
// over NUL-terminated texts; any thread.

#include <optional>
#include <string_view>

// Where the parts of a recognised call stand in the text.
struct SubstKeywordCall {
    const char* keyword = nullptr; // the keyword's first character
    const char* after = nullptr;   // right behind the keyword
    const char* close = nullptr;   // the ")" that balances the call's "("
};

// The call when text begins with "(" that has a balancing ")", and behind it, after blanks, with
// the keyword followed by a white-space character or, when colonEnds, by blanks and a colon;
// none otherwise.
std::optional<SubstKeywordCall> subst_keyword_call(const char* text, std::string_view keyword,
                                                   bool colonEnds);
// Sets the consumed count (may be null) to cover the text up to and with the ")" at close.
void subst_consume_to(int* consumed, const char* text, const char* close);
