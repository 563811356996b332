#pragma once
// The words of "___Prepare"'s substituted argument, separated by blanks, tabs, ';', CR and LF:
// "-a..." appends, "-c..." converts from the OEM to the ANSI code page, "-b" followed by more
// characters is ignored, then the input name and the output name; an input name "-" takes the
// text after the output name, as it stands, as the text to write (nothing more is read). Words
// after the two names are unknown. Plain functions.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace builtins {

// The longest names the function takes; longer ones are refused, not cut.
constexpr std::size_t kPrepareInputMax = 1535;
constexpr std::size_t kPrepareOutputMax = 767;

struct PrepareArgs {
    bool append = false;
    bool convert = false;
    std::string input;
    std::string output;
    // The inline text when the input name is "-" and text follows the output name.
    std::optional<std::string> inlineText;
    std::vector<std::string> unknown;
};

PrepareArgs ParsePrepareArgs(const char* text);

} // namespace builtins
