// "___ChkCondition": a script's condition expression.
#include "functions/builtins/chk_condition_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "script/expr_compiler.h"
#include "script/expr_eval.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLogCode = 3750;

// Frees the compiled tree and the value on every way out.
struct Trees {
    // Null until evaluation stores something here, so after a syntax error the destructor finds no
    // value to free.
    ExprNode* tree = nullptr;
    ExprNode* value = nullptr;
    ~Trees() {
        expr_free(&value);
        expr_free(&tree);
    }
};

} // namespace

int CChkCondition_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    if (empty(argument))
        return 0;
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(context, argument)));
    if (empty(substituted.get()))
        return 0;
    const char* condition = substituted.get();
    // Declared after the substituted text, so on return the trees go first, while the text they
    // were compiled from still exists.
    Trees trees;
    const int compiled = expr_compile(condition, std::strlen(condition), &trees.tree);
    if (compiled != 0) {
        errplog(kLogCode, "SyntaxError:\"%s\"(<-\"%s\")", condition, argument);
        // The sign is forced, so an error cannot be taken for the answer 1: a compiler result of
        // 1005 or -1005 both come back as -1005.
        return -std::abs(compiled);
    }
    const int evaluated = expr_eval(context, trees.tree, &trees.value);
    if (evaluated != 0) {
        errplog(kLogCode, "EvaluationError:\"%s\"(<-\"%s\")", condition, argument);
        // Negative for the same reason; the destructor of the trees frees whatever the failed
        // evaluation left.
        return -std::abs(evaluated);
    }
    return expr_truth(trees.value);
}
