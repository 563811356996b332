#pragma once
// Test support of the condition tests: compiles a text, evaluates it against a context (with the
// named-expression resolver, or the variable-relation one) and gives the code and the value as
// text, "(none)" when the evaluation left no value; a table runner over such texts.

#include "script/expr_compiler.h"
#include "script/expr_eval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scripttest {

struct Evaluated {
    int code;
    std::string value;
};

inline Evaluated Evaluate(const void* context, const std::string& text, bool relations = false) {
    ExprNode* tree = nullptr;
    EXPECT_EQ(expr_compile(text.c_str(), text.size(), &tree), 0) << text;
    ExprNode* value = nullptr;
    const int code =
        relations ? expr_eval_varrela(context, tree, &value) : expr_eval(context, tree, &value);
    Evaluated out{code, value != nullptr ? expr_valtext(value).value_or("?") : "(none)"};
    expr_free(&value);
    expr_free(&tree);
    return out;
}

struct Case {
    const char* text;
    const char* value; // null: none, as after a failing call
    int code = 0;
};

inline void ExpectCases(const void* context, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Evaluated got = Evaluate(context, c.text);
        EXPECT_EQ(got.code, c.code) << c.text;
        // A failing call leaves the evaluation without a value.
        EXPECT_EQ(got.value, c.value != nullptr ? c.value : "(none)") << c.text;
    }
}

} // namespace scripttest
