#pragma once
// UTF-8 texts as MS SQL Server's default collation sees them: upper and lower case of the letters
// of code page 1252 (ASCII, the Latin-1 letters and Š Œ Ž Ÿ with their small forms; every other
// character, malformed bytes included, stays as it is), comparison without case, and counting
// in characters. Pure functions; any thread.

#include <string>
#include <string_view>

namespace platform::dbserver {

std::string UpperCase1252(std::string_view utf8);
std::string LowerCase1252(std::string_view utf8);
// Compares two UTF-8 texts as the server's case-insensitive collation does: letters folded,
// trailing blanks ignored. Negative, zero or positive.
int CompareNoCase1252(std::string_view a, std::string_view b);
// The characters of a UTF-8 text with the letters in lower case (a malformed byte as 0x110000
// plus its value).
std::u32string FoldedCharacters(std::string_view utf8);
// The length in bytes of the common start of two texts as far as it is all ASCII, found eight
// bytes at a time: it ends at a multiple of eight, before the first word that differs or holds a
// byte beyond ASCII.
size_t CommonAsciiStart(std::string_view a, std::string_view b);
// The number of characters of a UTF-8 text (a malformed byte counts as one).
size_t CharacterCount(std::string_view utf8);
// The length in bytes of the first count characters of a UTF-8 text (all of it when shorter).
size_t BytesOfCharacters(std::string_view utf8, size_t count);

} // namespace platform::dbserver
