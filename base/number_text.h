#pragma once
// Numbers as text: decimal integers read without wrapping, hexadecimal fields, fixed-point numbers
// in fixed-width fields (always with a point) and the decimal conversion that accepts a point or
// the user's decimal separator. The user's locale is the calling thread's (see
// platform/os/locale_info.h). No locks, no allocation.

#include <cstdint>

// The decimal number at the start of text as atoi reads it (white space, a sign, digits; reading
// stops at the first other character), held to the int range: a number beyond it gives INT_MAX
// or INT_MIN, never the wrapped value of its low bits. 0 for a null text or one without digits.
// When end is given it points behind the last digit read (at text when there is none).
int bounded_atoi(const char* text, const char** end = nullptr);
// The decimal number at the start of text, read as bounded_atoi reads it, as a 32-bit word: a
// negative number down to INT_MIN gives its two's complement (-1 is every bit). False, with word
// untouched, for a number beyond -2^31..2^32-1, whose low bits would name another word.
bool word32_from_text(const char* text, std::uint32_t& word);

// The value of the first four (two) hexadecimal digits of text, after an optional "0x" or "x";
// reading stops at the first other character. 0 for a null text.
unsigned short hex4(const char* text);
// The value of one hexadecimal digit of either case; -1 for any other character.
int hex_digit(char c);
unsigned char hex2(const char* text);

// Writes value with decimals places ("-", the integer digits or "0", "." and the decimals) into
// buffer, which holds at least width + 1 bytes. 0, or 1 when the text would be longer than width
// (or value is not a finite number); negative decimals count as 0.
int dtofixed(double value, char* buffer, int width, int decimals);

// Reads text with locale_atof and writes it right-aligned into a field of exactly width
// characters, blanks on the left (buffer holds width + 1 bytes). 0; 2 when decimals (negative
// counts as 0) is at least width - 1; 1 when the number does not fit.
int dtofield(char* buffer, const char* text, int width, int decimals);

// The value of a decimal text in which a point and the user's decimal separator are both read as
// the decimal point; 0.0 for a null, empty or blank text. Under a separator other than the point
// only sign, digits, separator and digits are read (no exponent).
double locale_atof(const char* text);
