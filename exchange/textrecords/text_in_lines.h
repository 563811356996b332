#pragma once
// The line parsers of the text record readers: a RecInfo field line (named, chunked or fixed
// form, quoted values unescaped) and a line of an STD description file. Pure functions; the
// description parser logs its refusals (3249). Any thread.

#include <optional>
#include <string>

namespace textrecords {

// One column description of an SDF or CDF file.
struct TextInField {
    std::string name; // upper-case
    char type = 'C';  // 'C', 'D' or 'N'
    int length = 10;
    int decimals = 0;
    int offset = 0; // SDF: the start column, the sum of the lengths before it
};

struct RecInfoLine {
    std::string name; // at most 64 characters
    int offset = 0;
    std::optional<std::string> value; // none: the line is ignored
};

// The line without its line feed: name, offset and value. A line without a name, and a chunk
// offset that is negative or beyond the int range, give no value.
RecInfoLine ParseRecInfoLine(const std::string& line);

// The description of the line, or the refusal: -1 the second token is no single character, -2
// it is no C, D or N, -3 the first token is empty (each logged 3249 with the line).
struct FieldDescription {
    int result = 0;
    TextInField field;
};
FieldDescription ParseFieldDescriptionLine(const std::string& line);

} // namespace textrecords
