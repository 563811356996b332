#pragma once
// The words of an argument text of the archive library: split at white space outside quoted
// pieces (" or ', no escapes) and balanced parentheses; a word that is one quoted piece loses
// its quotes. Pure functions.

#include <string>
#include <vector>

namespace vtlzip {

std::vector<std::string> SplitWords(const char* text);
// The text without one pair of enclosing quotes, when its first quoted piece spans it whole.
std::string Unquoted(const std::string& text);

} // namespace vtlzip
