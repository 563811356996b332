#pragma once
// Conversions between the 8-bit ANSI code page 1252 of the system's texts and UTF-16 (the COM
// boundary) or UTF-8 (the terminal). Every 1252 byte has a 16-bit form, the five unassigned ones
// (0x81 0x8D 0x8F 0x90 0x9D) as the control characters of the same value; a character with no
// 1252 form becomes '?'. Pure functions, safe on any thread.

#include "platform/com/bstr.h"

#include <string>
#include <string_view>

namespace platform::com {

std::u16string AnsiToWide(std::string_view ansi);
// A surrogate pair is one character and gives one '?'; so does a lone surrogate.
std::string WideToAnsi(std::u16string_view wide);
// The text in code page 1252 when every character has a form there: true and the text in ansi.
// False, and ansi emptied, for a text with a character that would become '?' (a surrogate too),
// where a lossy form would stand for other texts as well (passwords, names).
bool WideToAnsiExact(std::u16string_view wide, std::string& ansi);

std::string AnsiToUtf8(std::string_view ansi);
// Each byte of a malformed UTF-8 sequence gives one '?'.
std::string Utf8ToAnsi(std::string_view utf8);

// A new BSTR (the caller frees it) holding the text; null only when memory runs out.
BSTR AnsiToBstr(std::string_view ansi);
// The BSTR's text (all SysStringLen characters); a null BSTR gives the empty text.
std::string BstrToAnsi(BSTR bstr);

} // namespace platform::com
