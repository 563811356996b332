#pragma once
// Upper case by the character classes of the current C locale (setlocale), unlike the fixed
// code-page tables of ansi_case.h. Plain function; reads the locale of the calling thread.

#include <string>

// Upper-cases every character of text in place.
void str_toupper(std::string& text);
