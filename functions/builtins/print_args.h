#pragma once
// The words of "___Print"'s substituted argument (white space separates them outside quotes,
// quotes are removed, and '=' outside quotes stands on its own): the keywords, matched whole and
// without regard to case, choose the mode, the report type and the flags; "keep" and "fixed" take
// a name after '='; the first other word is the report name. The client's report command takes
// them as one text. Plain functions.

#include <string>

namespace builtins {

struct PrintArgs {
    // 0 report, 1 preview, 2 layout, 3 userselect, 4 export; -1 without a mode word.
    int mode = -1;
    // 1 card, 2 list, 4 label.
    int type = 1;
    // 0x100 mark, 0x200 keep, 0x400 noShow, 0x800 silent, 0x1000 qelPPR2, 0x2000 fixed.
    int flags = 0;
    std::string keepName;
    std::string fixedName;
    std::string report;
};

constexpr int kPrintMarked = 0x100;
constexpr int kPrintFixed = 0x2000;

PrintArgs ParsePrintArgs(const char* text);

// "\"report\" typeAndFlags mode \"keep name\"", the keep name only for the modes 1, 3 and 4.
std::string PrintCommandArgument(const PrintArgs& args);

} // namespace builtins
