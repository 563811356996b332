#pragma once
// A relationship rule of the OEM extension module, "<relationship id> <first entity type>
// <second entity type>", split into its words as the system's functions split arguments (white
// space outside quotes and parentheses ends a word; enclosing quotes go). No state; any thread.

#include <string>

namespace session {

// Splits the rule in place into the three words (a missing word is empty): 0, or 4 when the
// third word is missing or blank.
int SplitOemRule(char* rule, std::string (&words)[3]);

} // namespace session
