#pragma once
// Splitting of comma lists such as key-field lists. Pure function.

#include <string>
#include <vector>

// The texts between the commas of list, one more than it has commas (an empty or null list gives
// one empty text). Every text but the last that begins and ends with a single quote (and is at
// least two characters long) loses the two quotes; nothing is trimmed.
std::vector<std::string> splitcommalist(const char* list);
