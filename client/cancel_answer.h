#pragma once
// Whether an answer typed at the terminal cancels the question: the word alone, case ignored,
// with any blanks around it. Pure function; any thread.

#include <string>

namespace client {

// The answer cancels when it is the word ("cancel", or a dialog's own cancel button's word such
// as "Abbrechen"); an empty word cancels nothing.
bool IsCancelAnswer(const std::string& answer, const std::string& word = "cancel");

} // namespace client
