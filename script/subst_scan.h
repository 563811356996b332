#pragma once
// Small text helpers of the substitution functions of record fields, histories and field
// descriptions, and of the general function: keyword comparison without regard to case, names
// of fields, numbers read with their range bounded, heap texts taken over, and the format letters
// applied to a result. Plain functions; any thread.

#include <optional>
#include <string>
#include <string_view>

// The copy of a heap text, which is freed; none for null.
std::optional<std::string> take_heap_text(char* text);

// Whether text begins with word, ASCII letters compared without regard to case (the text's NUL
// ends the comparison).
bool subst_starts_nocase(const char* text, std::string_view word);
// A letter, digit, "_" or "-": the characters of a field name.
bool subst_name_char(char c);
// The decimal number at the start of text as atol reads it, bounded to the range of an int.
int subst_read_int(const char* text);
// Applies the format letters to a result; when they would grow it beyond the limit the result
// stays unformatted (false).
bool subst_format(std::string& value, const std::string& format);
