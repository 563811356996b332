#pragma once
// Small token tests shared by the view definition's parser and key rewriting: single characters,
// keywords compared without regard to ASCII case, and the current token as a text. Pure functions.

#include <string>

class QEL_TOKEN;

namespace database {

// Whether the current token is the single character c.
bool IsChar(QEL_TOKEN& scanner, char c);
// Whether the current token is the word, of exactly its length, without regard to ASCII case.
bool IsWord(QEL_TOKEN& scanner, const char* word);
// Whether the two texts are equal without regard to ASCII case.
bool EqualsNoCase(const std::string& a, const std::string& b);
// A copy of the current token (empty at the end of the text).
std::string TokenText(QEL_TOKEN& scanner);

} // namespace database
