#pragma once
// The format letters written after a colon in dollar references and substitution functions
// ("$(NAME:tB)", "n08.2", "d10", "v2.", ...): their grammar, the room they may need and their
// application to a value. Plain functions; any thread (the date letters read the locale settings).

#include <string>

// Position behind the format letters at the start of format that the grammar accepts (white
// space included); a '-' there starts the default of a dollar reference.
const char* fmt_skip(const char* format);
// How many bytes applying format to value may add to it.
int fmt_growth(const char* value, const char* format);
// Applies the letters one by one to value.
void fmt_apply(std::string& value, const char* format);
// Applies the letters in place to a heap value whose block holds at least its length +
// fmt_growth + 2 bytes; the result never goes beyond that.
void fmt_apply(char* value, const char* format);
