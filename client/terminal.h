#pragma once
// Terminal output of the console client: the system's texts are code page 1252, the terminal
// speaks UTF-8. Lines are shown without the blanks that pad the database's values at their end.

#include <string>
#include <string_view>

// The text without its trailing blanks; a view into text.
std::string_view WithoutTrailingBlanks(std::string_view text);
// The UTF-8 line of a 1252 text, without its trailing blanks.
std::string TerminalLine(std::string_view ansi);
// Prints one line of 1252 text, as TerminalLine gives it.
void PrintLine(std::string_view ansi);
// Prints an empty line and a section title.
void PrintSection(std::string_view title);
