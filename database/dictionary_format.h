#pragma once
// Formatting of dictionary texts that take text arguments. A text read from a dictionary file is
// used as a format only when its conversions are text conversions that the arguments fill, so a
// text from a file cannot make the formatter read what was not given. Pure functions.

#include <string>

namespace database {

// True when every conversion of the format is "%%" or a text conversion ("%s" with optional
// flags, width and precision digits), and there are at most count text conversions.
bool TakesTexts(const std::string& format, int count);

// The format filled with the two texts; the fallback (which must take two texts) filled with them
// when the format does not take them.
std::string FormatTwoTexts(const std::string& format, const char* fallback,
                           const std::string& first, const std::string& second);

} // namespace database
