#pragma once
// C-style escaping of the five characters '"', LF, CR, TAB and '\' (the format letter Q and the
// writers of quoted values). Plain functions without state; any thread.

#include <cstddef>

// True when one of the first n characters (n < 0: all) of text is one of the five.
bool str_hasesc(const char* text, std::ptrdiff_t n);
// The escape of c ("\\t", "\\n", "\\r", "\\\"", "\\\\") or c alone, as a constant text.
const char* str_escchar(char c);
// Copies the first n characters of source (n < 0: all) into destination, each of the five as its
// two-character escape, never more than capacity - 1 characters, and terminates it. Returns the
// length of the full escaped text (without escapable characters: the copied length);
// (size_t)-1 for a null source, 0 for n = 0. A null destination (or capacity 0) only counts.
std::size_t str_escape(const char* source, std::ptrdiff_t n, char* destination,
                       std::size_t capacity);
