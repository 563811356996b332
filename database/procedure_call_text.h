#pragma once
// The parts of a stored-procedure call written as a text "name(arguments)", as scripts write it.
// Pure function; any thread.

#include <string>
#include <vector>

namespace database {

struct ProcedureCallText {
    std::string name;                   // trimmed; empty when the text has no "("
    std::vector<std::string> arguments; // the comma list's texts (one empty text for none)
};

// The name before the first "(" and the arguments up to the last ")" (to the end when there is
// no ")" after the "("), so that an argument may hold a bracket.
ProcedureCallText SplitProcedureCall(const std::string& call);

} // namespace database
