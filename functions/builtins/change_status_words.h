#pragma once
// The argument words of "___ChangeStatus", split as arguments are (quotes and brackets keep
// blanks inside a word): the options "-auto", "-silent", "-sele:NAME", "-UID:NAME" and
// "-next:STATUS" (a colon or an equals sign before the value; option names in any case and
// whole), and any word not beginning with "-" as the target status. A later target replaces an
// earlier one. Plain function.

#include <optional>
#include <string>
#include <vector>

namespace builtins {

struct ChangeStatusWords {
    bool automatic = false;
    bool selectionOnly = false;
    bool silent = false;
    // The names of "-sele" and "-UID"; empty when not given.
    std::string selectionName;
    std::string uidName;
    // The target status ("-next" with its outer quotes removed, or a plain word).
    std::optional<std::string> target;
    // The words beginning with "-" that are no option, and options that need a value without
    // one, in order: the caller logs and skips them.
    std::vector<std::string> unknown;
};

ChangeStatusWords ReadChangeStatusWords(const char* argument);

} // namespace builtins
