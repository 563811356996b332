#pragma once
// The argument line of "___ChangeField" read into its assignments: options "-m" (the list form),
// "-s" and "-u" (accepted, no effect); then one assignment NAME=value (or NAME;value) whose
// value is the whole rest of the line, or, with "-m" or a leading quote, a list of them, each
// value one word. A name of the form "Symbol:X" or "Symbol.X" names the record's symbol X and
// becomes the key "..X". Pure function; any thread.

#include <string>
#include <utility>
#include <vector>

namespace builtins {

struct ChangeFieldArgument {
    // 0, or -3 when nothing follows the options.
    int result = 0;
    // The characters of the options not known, in the order written ("\0" for a lone "-").
    std::string unknownOptions;
    // Key and value of each assignment in list order; a key written again (case ignored)
    // replaces the earlier assignment and moves to the end. Names left empty are not kept.
    std::vector<std::pair<std::string, std::string>> assignments;
};

ChangeFieldArgument ReadChangeFieldArgument(const char* text);

// The key of a field name: "..X" for a symbol name (X cut to 250 characters), else the name.
std::string ChangeFieldKey(const std::string& name);

} // namespace builtins
