#pragma once
// The process-wide registry of condition functions: name (case-sensitive, at most 62 characters),
// argument count 0 to 3 and handler. Expressions call them by name and count. Entries are never
// removed and never move, so a handler found stays callable; a reader/writer lock guards the
// registry, and registration and lookup may run on any thread. The built-in tables (TRACE, the
// general, the context and the field functions) are registered once per process, on the first
// function call of an expression.
//
// Handler contract: the handler gets the evaluation state and one value node per argument (copies
// the evaluator frees after the call), sets a result through the state's services and returns 0,
// or returns an error code.

#include "script/expr_eval_state.h"
#include "script/expr_node.h"

#include <cstdint>
#include <cstdio>
#include <span>

struct VTL_DB_WD;

// Stored as the 0-argument form; called in the form of the entry's argument count.
using CondFuncHandler = int (*)(EvalState* state);
using CondFunc1 = int (*)(EvalState* state, const ExprNode* a1);
using CondFunc2 = int (*)(EvalState* state, const ExprNode* a1, const ExprNode* a2);
using CondFunc3 = int (*)(EvalState* state, const ExprNode* a1, const ExprNode* a2,
                          const ExprNode* a3);

// Function pointers of one form to another, through the generic function type.
template <class To, class From> To cond_cast(From handler) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(handler));
}
inline CondFuncHandler cond_handler(CondFuncHandler handler) {
    return handler;
}
inline CondFuncHandler cond_handler(CondFunc1 handler) {
    return cond_cast<CondFuncHandler>(handler);
}
inline CondFuncHandler cond_handler(CondFunc2 handler) {
    return cond_cast<CondFuncHandler>(handler);
}
inline CondFuncHandler cond_handler(CondFunc3 handler) {
    return cond_cast<CondFuncHandler>(handler);
}

struct CondFuncEntry {
    std::int32_t nargs;
    CondFuncHandler handler;
    std::uint32_t hash; // h = 2 * h + byte over the name
    char name[64];
};

// One function of a built-in table.
struct CondFuncDef {
    const char* name;
    int nargs;
    CondFuncHandler handler;
};

// -1 null handler, -2 empty or blank name, -3 count outside 0 to 3, -4 name of 63 characters or
// more; 0 when the same name, count and handler are already there or the entry was added.
int condfunc_register(const char* name, int nargs, CondFuncHandler handler);
// The index of the first entry of that name and count (-1: any count); -1 when there is none.
int condfunc_lookup(const char* name, int nargs);
// The entry's count / handler; -1 / null for an index out of range.
int condfunc_nargs(int index);
CondFuncHandler condfunc_handler(int index);
// "\ncondition/expression functions\n" and one line per entry, "name(arg1, arg2)".
void condfunc_dump(std::FILE* stream);
// Empties the registry; runs when the process exits.
void condfunc_free();
// Registers TRACE and the built-in tables, once per process.
void condfunc_register_builtins();

// The working-data context of a handler's state, or null when it carries none.
VTL_DB_WD* builtin_context(EvalState* state);

// The built-in tables, in their registration order.
std::span<const CondFuncDef> condfunc_general_table();
std::span<const CondFuncDef> condfunc_context_table();
std::span<const CondFuncDef> condfunc_field_table();
