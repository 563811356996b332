#pragma once
// The texts of condition-function arguments: the string value (substituted through the context;
// none for an argument that is not a string or has an empty text) and the own text (not
// substituted). Values are copies owned by the caller.

#include "script/expr_eval_state.h"

#include <optional>
#include <string>

// The string value of the argument, trimmed when asked; none when it has no string value.
std::optional<std::string> cond_string_value(EvalState* state, const ExprNode* argument,
                                             bool trimmed);
// The own text of a string argument; null when the argument is not a string or has no text.
const char* cond_own_text(EvalState* state, const ExprNode* argument);
