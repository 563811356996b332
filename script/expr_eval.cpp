// The evaluation of a tree (expr_evalnode): by the tree's prepared program when the thread has one
// that matches it (script/expr_program.h), else by the walk (script/expr_walk.h).
#include "script/expr_eval.h"
#include "script/expr_error.h"
#include "script/expr_eval_core.h"
#include "script/expr_program.h"
#include "script/expr_walk.h"

using namespace script;

namespace {

// What the evaluator keeps per thread: the nesting count, and the programs of the trees the
// thread evaluated lately, made on first use.
struct EvalThread {
    int nesting;
    ExprProgramCache* programs;
};

thread_local EvalThread t_thread = {0, nullptr};

// Frees the thread's programs when the thread ends.
struct ProgramsOwner {
    ~ProgramsOwner() {
        delete t_thread.programs;
        t_thread.programs = nullptr;
    }
};

// The thread's part, looked up once per evaluation and handed down by reference (kept out of the
// optimiser's view, which would otherwise look it up again at every node). Clang knows no noipa;
// keeping the function out of line is the closest it offers.
#if defined(__clang__)
#define EVAL_OUT_OF_VIEW __attribute__((noinline))
#else
#define EVAL_OUT_OF_VIEW __attribute__((noipa))
#endif
EVAL_OUT_OF_VIEW EvalThread& eval_thread() {
    return t_thread;
}

ExprProgramCache& thread_programs(EvalThread& thread) {
    if (thread.programs == nullptr) {
        thread_local ProgramsOwner owner;
        thread.programs = new ExprProgramCache;
        (void)owner;
    }
    return *thread.programs;
}

} // namespace

int expr_evalnode(EvalState* state, const ExprNode* node) {
    if (state == nullptr || node == nullptr || state->block.size != kEvalStateSize)
        return -1;
    EvalThread& thread = eval_thread();
    int& nesting = thread.nesting;
    EvalCore core(state, evalstate_has_standard_numbers(state) == 0);
    Value value;
    int code = kExprOk;
    // A single node gains nothing from a program.
    const bool operation = node->type >= kExprOr;
    const ExprProgramCache::Lease program =
        operation && !core.eager() ? thread_programs(thread).find(node) : ExprProgramCache::Lease();
    if (program && nesting + program->depth() <= kExprMaxNesting)
        code = program->run(core, nesting, value);
    else
        code = expr_walk(core, nesting, node, value);
    return code == kExprOk ? core.settle(value) : code;
}
