#pragma once
// Upper and lower case of Windows ANSI (code page 1252) texts by the system's ANSI rules: ASCII
// letters, the accented letters 0xC0-0xDE / 0xE0-0xFE (not the signs 0xD7 and 0xF7) and the
// pairs S/Z caron, OE and Y diaeresis. Constant tables; any thread.

#include <string>

namespace script {

void ansi_upper(std::string& text);
void ansi_lower(std::string& text);

} // namespace script
