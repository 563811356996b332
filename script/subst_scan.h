#pragma once
// Small text helpers of the substitution functions: keyword comparison without regard to case,
// white space, names of fields, heap texts taken over, SQL text literals, and the format letters
// applied to a result. Plain functions; any thread.

#include "interfaces/script_literal.h"

#include <optional>
#include <string>
#include <string_view>

// The copy of a heap text, which is freed; none for null.
std::optional<std::string> take_heap_text(char* text);

// Whether text begins with word, ASCII letters compared without regard to case (the text's NUL
// ends the comparison).
bool subst_starts_nocase(const char* text, std::string_view word);
// Blank, tab, line feed, vertical tab, form feed or carriage return.
bool subst_white(char c);
// A letter, digit, "_" or "-": the characters of a field name.
bool subst_name_char(char c);
// The text as an SQL text literal: in single quotes, each quote inside doubled.
std::string subst_sql_literal(std::string_view text);
// The text, blanks around it ignored, when it is a decimal number (an optional sign, digits, and
// a point or comma with digits; a comma is written as a point), written back from its characters
// alone so that it can stand in an SQL text; none for anything else.
std::optional<std::string> subst_sql_number(std::string_view text);
// Applies the format letters to a result; when they would grow it beyond the limit the result
// stays unformatted (false).
bool subst_format(std::string& value, const std::string& format);
