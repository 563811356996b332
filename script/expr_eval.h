#pragma once
// The expression evaluator: computes an ExprNode tree against a working-data context and gives a
// value node or an error code of script/expr_error.h. Names are resolved by a resolver the caller
// chooses (named expressions, variable relations, or its own); functions come from the
// condition-function registry. Contexts are passed untyped: a null or untagged one counts as
// none. Evaluations run on their callers' threads and share no state but the registry, the trace
// switch and the symbol list without a module; nesting deeper than kExprMaxNesting gives 1000.

#include "script/expr_eval_state.h"
#include "script/expr_node.h"

#include <optional>
#include <string>

struct VTL_DB_WD;

// Nesting levels one evaluation may reach; a chain of one binary operator is one level.
inline constexpr int kExprMaxNesting = 1024;

// Evaluates the node into the state's result: 0, or an error code (reported to the error log at
// every level it passes). -1 for a missing state or node, or a state of another size.
int expr_evalnode(EvalState* state, const ExprNode* node);

// A state for the context with the callbacks (null callbacks: the standard string callbacks and
// no resolver); null when memory runs out. evalstate_free releases it.
EvalState* evalstate_new(const void* context, EvalStringValue stringValue,
                         EvalStringFree stringFree, EvalResolver resolver);
void evalstate_free(EvalState* state);
// Fills a state the caller holds, as evalstate_new does: 0, or -1 when memory runs out. A state
// without a context may live on the caller's stack (nobody can take a reference on it); the
// caller frees its ownedResult.
int evalstate_init(EvalState* state, const void* context, EvalStringValue stringValue,
                   EvalStringFree stringFree, EvalResolver resolver);
// The standard string callbacks: the text substituted for the state's context (a plain copy
// without one), null for an empty text.
char* evalstate_stringvalue(EvalState* state, const ExprNode* node);
void evalstate_stringfree(EvalState* state, char* text);
// 1 when the state sets and reads numbers, truth values and times through the standard services
// (those evalstate_init puts in); 0 when any of them was replaced.
int evalstate_has_standard_numbers(const EvalState* state);

// Evaluates the tree with the resolver; on 0 *value is a node the caller frees with expr_free.
// 1000 when there is no result or it cannot be copied, -1 when no state can be made.
int expr_evaluate_cb(const void* context, const ExprNode* tree, ExprNode** value,
                     EvalResolver resolver);
// With the resolver of named expressions / of variable relations.
int expr_eval(const void* context, const ExprNode* tree, ExprNode** value);
int expr_eval_varrela(const void* context, const ExprNode* tree, ExprNode** value);
// The value's text as a heap text; null on an error or for an empty text.
char* expr_evaltext(const void* context, const ExprNode* tree);
char* expr_evaltext_varrela(const void* context, const ExprNode* tree);
// Compiles and evaluates the text (compile errors logged under 4728 / 4726); a heap text or null.
char* expr_compileeval(const void* context, const char* text);
char* expr_compileeval_varrela(const void* context, const char* text);

// The text of a value: 161 and 162 decimal, 164 "TRUE"/"FALSE", 165 with six decimals and a
// point, 166 the low 32 bits unsigned, 163/177/178 the node's own text; none for other types.
std::optional<std::string> expr_valtext(const ExprNode* value);
// The plain truth of a value: 1 or 0 (texts "true"/"false" by their start, others as integers;
// a double truncated toward zero, so 0.5 is false).
int expr_truth(const ExprNode* value);
// Compares two values by their numeric value (kind 0 ==, 1 >, 2 <, 3 >=, 4 <=, 5 !=) and sets a
// boolean result: 0, or 1050 (result FALSE) when an operand is missing.
int expr_numcompare(EvalState* state, const ExprNode* first, const ExprNode* second, int kind);

// A copy of a value node: texts (names and function names too) as string nodes. Null when
// memory runs out.
ExprNode* expr_copyvalue(const ExprNode* value);
