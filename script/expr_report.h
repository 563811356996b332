#pragma once
// What the evaluator writes about itself: trees printed in a readable form, the error-log lines
// of a failed node (1111/1112) and of a compile error, and the trace of every evaluated node to
// "trace_ne.log" while the process-wide trace switch is on. The switch is atomic and every trace
// line is one append, so any thread may evaluate while another switches.

#include "script/expr_eval_state.h"
#include "script/expr_node.h"

#include <atomic>
#include <cstdio>
#include <string>

struct VTL_DB_WD;

// Appends the printed tree to out; a null tree prints nothing.
void expr_print_to(std::string& out, const ExprNode* tree);
// Writes the printed tree to the stream (nothing for a null stream).
void expr_print(const ExprNode* tree, std::FILE* stream);

// The error-log lines of a node that failed with the error (a null node counts as type 160).
void expr_reporterror(const ExprNode* node, int error);
// The line of a compile error under the log code: "(<folder>): " first when the context has a
// folder name.
void expr_reportcompile(VTL_DB_WD* context, int code, const char* text, int error);

// The trace switch; only expr_builtin_trace changes it.
inline std::atomic<bool> g_exprTraceOn{false};
// Whether the trace switch is on.
inline bool expr_trace_on() {
    return g_exprTraceOn.load(std::memory_order_relaxed);
}
// One trace line for an evaluated node: the printed node, then "-> code (text)" or "-> " and the
// printed result.
void expr_tracelog(const ExprNode* node, int code, const ExprNode* result);
// The built-in function TRACE(x): an integer, long or boolean argument switches the trace on
// (not 0) or off; any other type switches it off. Each change appends a separator line. The
// result is the new setting as an integer.
int expr_builtin_trace(EvalState* state, const ExprNode* argument);
