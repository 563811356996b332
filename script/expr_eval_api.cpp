// The evaluator's entry points for whole trees and texts, and the conversions of a value to text
// and to a plain truth value.
#include "base/heap_text.h"
#include "base/number_text.h"
#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "script/expr_eval_values.h"
#include "script/expr_relations.h"
#include "script/expr_report.h"
#include "script/expr_symbols.h"
#include "script/vtl_db_wd.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace script;

namespace {

// Log numbers for compile errors, one for each resolver, so the log tells which kind of text
// failed.
constexpr int kFunCompileLog = 4728;
constexpr int kRelationCompileLog = 4726;

// A copy of the node with its own type (texts as new text nodes).
ExprNode* copy_same_type(const ExprNode* value) {
    if (value->text() != nullptr)
        return expr_newtext(value->type, value->text(), std::numeric_limits<std::size_t>::max());
    // Starts as a long and then takes over type and value; operands under the node are not copied,
    // so this serves for values, not for trees.
    ExprNode* copy = expr_newlong(0);
    if (copy != nullptr) {
        copy->type = value->type;
        copy->value = value->value;
    }
    return copy;
}

char* evaluate_text(const void* context, const ExprNode* tree, EvalResolver resolver) {
    ExprNode* value = nullptr;
    if (expr_evaluate_cb(context, tree, &value, resolver) != kExprOk)
        return nullptr;
    // The string has its own characters, so the node can be freed before the text is duplicated.
    const std::optional<std::string> text = expr_valtext(value);
    expr_free(&value);
    return text ? str_dup(text->c_str()) : nullptr;
}

char* compile_and_evaluate(const void* context, const char* text, EvalResolver resolver,
                           int logCode) {
    if (text == nullptr)
        return nullptr;
    ExprNode* tree = nullptr;
    const int code = expr_compile(text, std::strlen(text), &tree);
    // A failed compile leaves the tree null, so there is nothing to free on this way out.
    if (code != kExprOk) {
        expr_reportcompile(as_vtl_db_wd(const_cast<void*>(context)), logCode, text, code);
        return nullptr;
    }
    char* result = evaluate_text(context, tree, resolver);
    expr_free(&tree);
    return result;
}

// Tests only the start of the text, so "trueish" matches "true". The word must be given in lower
// case, since only the text is folded. A shorter text ends the loop at its NUL, which differs from
// the word's letter.
bool starts_with_nocase(const char* text, const char* word) {
    for (; *word != '\0'; ++text, ++word) {
        if (std::tolower(static_cast<unsigned char>(*text)) != *word)
            return false;
    }
    return true;
}

} // namespace

ExprNode* expr_copyvalue(const ExprNode* value) {
    if (value == nullptr)
        return nullptr;
    // Names and function names become plain strings here, whereas copy_same_type keeps their type.
    if (value->text() != nullptr)
        return expr_newtext(kExprString, value->text(), std::numeric_limits<std::size_t>::max());
    return copy_same_type(value);
}

int expr_evaluate_cb(const void* context, const ExprNode* tree, ExprNode** value,
                     EvalResolver resolver) {
    if (value != nullptr)
        *value = nullptr;
    // Without a context the state stays on the stack: no reference can be taken on it.
    EvalState local;
    const bool onStack = !is_vtl_db_wd(context);
    EvalState* state = onStack ? &local : evalstate_new(context, nullptr, nullptr, resolver);
    // evalstate_new has filled its state already, so only the stack one is set up here. It gets
    // null in place of the context, because a pointer that failed the check counts as no context.
    if (onStack && evalstate_init(state, nullptr, nullptr, nullptr, resolver) != 0)
        return -1;
    if (state == nullptr)
        return -1;
    int code = expr_evalnode(state, tree);
    if (code == kExprOk) {
        ExprNode* result = state->result;
        // Success without a result is turned into an error, even when the caller gave no place for
        // the value.
        if (result == nullptr) {
            code = kExprOutOfMemory;
        } else if (value != nullptr) {
            if (result == state->ownedResult) {
                *value = result;
                // Ownership passes to the caller; without this the cleanup below would free the
                // node just handed out. A result the state does not own is copied instead.
                state->ownedResult = nullptr;
            } else {
                *value = copy_same_type(result);
            }
            if (*value == nullptr)
                code = kExprOutOfMemory;
        }
    }
    if (onStack)
        expr_freenode(state->ownedResult);
    else
        evalstate_free(state);
    return code;
}

int expr_eval(const void* context, const ExprNode* tree, ExprNode** value) {
    return expr_evaluate_cb(context, tree, value, expr_resolve_fun);
}

int expr_eval_varrela(const void* context, const ExprNode* tree, ExprNode** value) {
    return expr_evaluate_cb(context, tree, value, expr_resolve_relation);
}

char* expr_evaltext(const void* context, const ExprNode* tree) {
    return evaluate_text(context, tree, expr_resolve_fun);
}

char* expr_evaltext_varrela(const void* context, const ExprNode* tree) {
    return evaluate_text(context, tree, expr_resolve_relation);
}

char* expr_compileeval(const void* context, const char* text) {
    return compile_and_evaluate(context, text, expr_resolve_fun, kFunCompileLog);
}

char* expr_compileeval_varrela(const void* context, const char* text) {
    return compile_and_evaluate(context, text, expr_resolve_relation, kRelationCompileLog);
}

std::optional<std::string> expr_valtext(const ExprNode* value) {
    if (value == nullptr)
        return std::nullopt;
    char buffer[64];
    switch (value->type) {
    case kExprInt:
    case kExprLong:
        std::snprintf(buffer, sizeof buffer, "%d", value->value.integer);
        return buffer;
    case kExprBool:
        return value->value.integer != 0 ? "TRUE" : "FALSE";
    case kExprDouble: {
        // Measured first without a buffer, because large numbers outgrow a fixed one: 1e300 takes
        // 301 digits, a point and 6 decimals, 308 characters.
        std::string text(std::snprintf(nullptr, 0, "%lf", value->value.real), '\0');
        std::snprintf(text.data(), text.size() + 1, "%lf", value->value.real);
        // The decimal sign follows the C locale, so 2.5 may come out as 2,500000 and is turned
        // into 2.500000.
        for (char& c : text) {
            if (c == ',')
                c = '.';
        }
        return text;
    }
    case kExprTime:
        // Keeps only the low 32 bits: 4294967301 prints as 5.
        std::snprintf(buffer, sizeof buffer, "%u", static_cast<std::uint32_t>(value->value.time));
        return buffer;
    case kExprString:
    case kExprName:
    case kExprFuncName:
        return std::string(value->text());
    default:
        return std::nullopt;
    }
}

int expr_truth(const ExprNode* value) {
    if (value == nullptr)
        return 0;
    switch (value->type) {
    case kExprInt:
    case kExprLong:
    case kExprBool:
        return value->value.integer != 0 ? 1 : 0;
    case kExprTime:
        return value->value.time != 0 ? 1 : 0;
    case kExprDouble:
        return expr_trunc32(value->value.real) != 0 ? 1 : 0;
    case kExprString:
    case kExprName:
    case kExprFuncName: {
        const char* text = value->text();
        // Only blanks and tabs are skipped; a text of nothing else ends at its NUL and is false.
        while (*text == ' ' || *text == '\t')
            ++text;
        if (*text == '\0' || starts_with_nocase(text, "false"))
            return 0;
        if (starts_with_nocase(text, "true"))
            return 1;
        return bounded_atoi(text) != 0 ? 1 : 0;
    }
    default:
        return 0;
    }
}
