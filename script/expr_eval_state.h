#pragma once
// EvalState, the evaluation state that the evaluator hands to every condition-function handler,
// plug-in handlers included: a callback block (its context is the evaluation's working-data
// context), the current and the owned result node, the string and name callbacks and twenty
// services. Its layout is an interface: field order fixed, native widths, size checked. One state
// belongs to one evaluation on one thread.

#include "interfaces/dll_callback_block.h"
#include "script/expr_node.h"

#include <cstdint>

struct EvalState;

// The string value of a string node (a new heap text, or null for none) and its freeing.
using EvalStringValue = char* (*)(EvalState* state, const ExprNode* node);
using EvalStringFree = void (*)(EvalState* state, char* text);
// Evaluates a name: 0 with the state's result set, or an error code.
using EvalResolver = int (*)(EvalState* state, const char* name);

struct EvalState {
    DllCallbackBlock block;
    ExprNode* result;      // the current result; null before a node was evaluated
    ExprNode* ownedResult; // belongs to the state; the setters write into it
    EvalStringValue stringValue;
    EvalStringFree stringFree;
    EvalResolver resolveName;
    // The result setters: 0, or 1000 when no node can be made.
    int (*setResultNode)(EvalState* state, ExprNode* node); // not copied, not owned
    int (*setResultFuncName)(EvalState* state, const char* text);
    int (*setResultInt)(EvalState* state, std::int32_t value);
    int (*setResultLong)(EvalState* state, std::int32_t value);
    int (*setResultDouble)(EvalState* state, double value);
    int (*setResultString)(EvalState* state, const char* text, int length); // < 1: whole text
    int (*setResultBool)(EvalState* state, int value);
    int (*setResultTime)(EvalState* state, std::int64_t value);
    // 1 when the node has the type, else 0.
    int (*isInt)(EvalState* state, const ExprNode* node);
    int (*isLong)(EvalState* state, const ExprNode* node);
    int (*isDouble)(EvalState* state, const ExprNode* node);
    int (*isString)(EvalState* state, const ExprNode* node);
    int (*isBool)(EvalState* state, const ExprNode* node);
    int (*isTime)(EvalState* state, const ExprNode* node);
    // Readers: numbers convert (strings through their string value); getString is the node's
    // own text (not substituted) or null.
    std::int32_t (*getInt)(EvalState* state, const ExprNode* node);
    std::int32_t (*getLong)(EvalState* state, const ExprNode* node);
    double (*getDouble)(EvalState* state, const ExprNode* node);
    const char* (*getString)(EvalState* state, const ExprNode* node);
    int (*getBool)(EvalState* state, const ExprNode* node);
    std::int64_t (*getTime)(EvalState* state, const ExprNode* node);
};

inline constexpr std::int32_t kEvalStateSize = sizeof(EvalState);
#if defined(__x86_64__)
static_assert(kEvalStateSize == 328, "the state's layout is an interface");
#endif
