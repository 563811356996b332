#pragma once
// The walk over an expression tree node by node, the evaluator's general way (script/expr_eval.h).
// Chains of one kind of binary operator (a || b || c ..., a + b - c ...) are walked in a loop, so
// that their length costs no nesting; every other operand is one level deeper, counted in nesting
// (the thread's count). Internal to the evaluator.

#include "script/expr_eval_core.h"
#include "script/expr_node.h"

// The tree's value into value: 0, or an error code (reported at every level it passes). The
// value may still be held by the core (EvalCore::settle puts it into the state).
int expr_walk(EvalCore& core, int& nesting, const ExprNode* tree, Value& value);
