#pragma once
// The words of a command line as a program start takes them, without a shell: words end at white
// space outside double quotes, and the quotes are removed. Any thread; nothing is shared.

#include <string>
#include <vector>

namespace platform::os {

// The words of the line (null: none). A quoted piece may be empty or hold white space and joins
// the text around it into one word ("a"b is ab, "" is one empty word); a quote that is never
// closed takes the rest of the line into the word.
std::vector<std::string> CommandLineWords(const char* line);

} // namespace platform::os
