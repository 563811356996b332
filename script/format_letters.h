#pragma once
// The format letters written after a colon in dollar references and substitution functions
// ("$(NAME:tB)", "n08.2", "d10", "v2.", ...): their grammar, the room they may need and their
// application to a value. Plain functions; any thread (the date letters read the locale settings).

#include <cstddef>
#include <string>

// The length the letters may grow a value to when the caller sets no limit of its own.
constexpr std::size_t kFormatValueLimit = std::size_t{1} << 24;

// Position behind the format letters at the start of format that the grammar accepts (white
// space included); a '-' there starts the default of a dollar reference.
const char* fmt_skip(const char* format);
// How many bytes applying format to value may add to it. When the letters would grow the value
// beyond limit the result is limit + 1 - the value's length (at least 1): it would not fit.
std::size_t fmt_growth(const char* value, const char* format,
                       std::size_t limit = kFormatValueLimit);
// Applies the letters one by one to value. False, and the value emptied, when they grow it beyond
// limit; a letter that doubles the value (Q) stops the run before it takes the room.
bool fmt_apply(std::string& value, const char* format, std::size_t limit = kFormatValueLimit);
// fmt_apply for the value that ends buffer from position from on: a value is formatted where it
// was appended, the text before it stays as it is; on failure only the value is removed.
bool fmt_apply(std::string& buffer, std::size_t from, const char* format, std::size_t limit);
// Applies the letters in place to a heap value whose block holds at least its length +
// fmt_growth + 2 bytes; the result never goes beyond that. A run that would grow the value beyond
// kFormatValueLimit leaves it unchanged.
void fmt_apply(char* value, const char* format);
