#pragma once
// The text of one log entry: printf formatting in which the values ("%s" and "%c" arguments)
// have their control characters written as escapes ("\r", "\x01"), so that a value never starts
// an entry of its own in a log; tabs and the line breaks of multi-line messages stay, but a line
// break that begins a line reading as an entry (its time and " :(") is written "\n" too; the
// format's own text stays as it is. Pure functions; any thread.

#include <cstdarg>
#include <string>
#include <string_view>

namespace base {

// The value with each control character (bytes 1 to 31 and 127) but tabs and line breaks as its
// escape: "\r" or "\x" and two hexadecimal digits; a line break as "\n" where the line it begins
// reads as an entry.
std::string EscapeLogValue(std::string_view value);
// printf formatting of the format's directives (flags, width, precision and length as printf
// reads them, "*" taken from the arguments) with each "%s" and "%c" value escaped as above; an
// empty text for a null format.
std::string FormatLogText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

} // namespace base
