#pragma once
// The argument of "___ForRecordCallFunc" ("FIELD = value; command") taken apart, and the
// "___ForRela" argument made of it. Plain functions without state; any thread.

#include <cstddef>
#include <string>

namespace builtins {

// Longest field name and longest value taken; a longer value is cut, a longer name refused.
inline constexpr std::size_t kForRecordFieldMax = 135;
inline constexpr std::size_t kForRecordValueMax = 99;

struct ForRecordCall {
    std::string field;   // letters, digits and "_" from the first non-blank character, whole
    std::string value;   // at most kForRecordValueMax characters, its quotes removed
    std::string command; // from its first non-blank character
};

// Reads the argument (null as empty): the field name is the run of letters, digits and "_" at the
// first non-blank character; the text up to "=" is skipped, then blanks; a value in double quotes
// ends at the closing quote, any value at ";"; the rest up to the next ";" is skipped and the
// command follows it.
ForRecordCall ParseForRecordCall(const char* argument);

// The "___ForRela" argument: db= "FIELD = 'value'" command, every single quote of the value
// doubled so that the value stays one SQL text.
std::string ForRelaArgument(const ForRecordCall& call);

} // namespace builtins
