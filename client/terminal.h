#pragma once
// Terminal output of the console client: the system's texts are code page 1252, the terminal
// speaks UTF-8.

#include <string_view>

// Prints one line of 1252 text, converted to UTF-8.
void PrintLine(std::string_view ansi);
// Prints an empty line and a section title.
void PrintSection(std::string_view title);
