#pragma once
// str_scanf: a scanner in the manner of sscanf with one destination for the whole call, meant
// for formats with a single storing conversion. It keeps no state between calls (thread-safe).

// Scans input by format (conversions c d e f g i n o s u x [ with "*", widths and the sizes h
// and N for 16 bits, l L F accepted; upper-case D I O U mean 32 bits). Every storing conversion
// writes to destination: integers as 32 or 16 bits, e f g as a double read with locale_atof,
// c without and s [ with a terminator (without a width they take as many characters as the
// input holds, so the destination must then be as long as the input). Returns the number of
// conversions that stored a value; *end, when end is not null, receives the first input
// character not consumed.
int str_scanf(const char* input, const char* format, void* destination, char** end);
