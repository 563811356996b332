#pragma once
// Decimal integers of outside text read as 64-bit numbers without wrapping, and where the reading
// stopped. No locks, no allocation.

#include <cstdint>

// The decimal number at the start of text as atoi reads it (white space, a sign, digits; reading
// stops at the first other character; a text without digits reads as 0). False, with number
// untouched, for a number beyond the 64-bit range, whose low bits would name another number.
// When end is given it points behind the last digit read (at text when there is none).
bool int64_from_text(const char* text, std::int64_t& number, const char** end = nullptr);
