#pragma once
// The resolver of variable relations: a name in an expression is the record field of that name,
// whose value is itself an expression; an empty field falls back to session variables when the
// folder type's attribute "AttributeRela" holds a "$", and a failed field to those of
// "VariablenRela". Relations that reach themselves end with -2 and one recursion dump.

#include "script/expr_eval_state.h"

// Resolves the name for the state's context, which needs a record: 0 with the result set, 1 when
// there is no value, -2 for a recursion, -1 without a context, or the evaluation's code.
int expr_resolve_relation(EvalState* state, const char* name);
