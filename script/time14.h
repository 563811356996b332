#pragma once
// Points in time as fourteen-digit stamps YYYYMMDDhhmmss, in UTC or local time, and back. Without
// a caller's buffer the text goes to a buffer of the calling thread (one per function), valid until
// that thread calls the same function again.

#include <ctime>

// Writes t into buffer (room for 15 characters) as fourteen digits, or as fourteen blanks when t
// is null or a field does not fit its digits (a year outside 0 to 9999); returns buffer.
char* tm_to_str14(const std::tm* t, char* buffer);
// t as tm_to_str14 writes it, in UTC or in local time.
char* gmtime14(std::time_t t, char* buffer = nullptr);
char* localtime14(std::time_t t, char* buffer = nullptr);

// The first n characters of text (fewer when it ends before) as a decimal number in which every
// non-digit counts as 0; clamped to the range of int.
int atoin(int n, const char* text);
// A stamp YYYYMMDDhhmmss passed through the locale's display form and back (an hour above 23 or a
// minute or second above 59 reads as 0), as local time. Stored in *out when out is given.
std::time_t str14_to_time(const char* text, std::time_t* out = nullptr);
