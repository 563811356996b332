#pragma once
// Upper and lower case of Windows ANSI (code page 1252) texts by the system's ANSI rules: ASCII
// letters, the accented letters 0xC0-0xDE / 0xE0-0xFE (not the signs 0xD7 and 0xF7) and the
// pairs S/Z caron, OE and Y diaeresis. Constant tables; any thread.

#include <cstddef>
#include <string>

namespace base {

void ansi_upper(std::string& text);
void ansi_lower(std::string& text);
// The same for the length characters at text, in place.
void ansi_upper(char* text, std::size_t length);
void ansi_lower(char* text, std::size_t length);

} // namespace base
