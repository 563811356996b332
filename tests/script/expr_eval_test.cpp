/*
 * Takes condition texts through the compiler and the evaluator and compares the code, the value
 * type and the value text with tables. Names go to a resolver, either the standard one or one that
 * counts its calls. Evaluations also write to errlog.err and trace_ne.log, and tests count or
 * compare those lines, so the order of calls and the removal of the log matter. The last test
 * stores compiled trees under names and evaluates them by name.
 */
#include "script/expr_eval.h"

#include "script/cond_func_registry.h"
#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_symbols.h"
#include "script/small_stack.h"
#include "script/vtl_db_wd.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

using namespace script;
using testsupport::LinesWithCode;

namespace {

ExprNode* Compile(const std::string& text) {
    ExprNode* tree = nullptr;
    EXPECT_EQ(expr_compile(text.c_str(), text.size(), &tree), 0) << text;
    return tree;
}

struct Outcome {
    int code;
    int type;         // 0 without a value
    std::string text; // expr_valtext of the value
};

Outcome Evaluate(const std::string& text, EvalResolver resolver = expr_resolve_fun) {
    ExprNode* tree = Compile(text);
    ExprNode* value = nullptr;
    const int code = expr_evaluate_cb(nullptr, tree, &value, resolver);
    // Type 0 cannot be mistaken for a value, since the value types start at 160. A value that has
    // no text gives "(none)", which keeps it apart from a missing value.
    Outcome outcome{code, value != nullptr ? value->type : 0,
                    value != nullptr ? expr_valtext(value).value_or("(none)") : ""};
    expr_free(&value);
    expr_free(&tree);
    return outcome;
}

// A resolver over a small table that counts its calls.
int g_resolved = 0;
// Counts before the lookup, so a name missing from the table counts as well. An operand that
// should have been skipped thus shows in the count, and an unknown one also in the code.
int CountingResolver(EvalState* state, const char* name) {
    ++g_resolved;
    static const std::map<std::string, int> kValues = {{"x", 1}, {"zero", 0}, {"two", 2}};
    const auto found = kValues.find(name);
    if (found == kValues.end())
        return kExprUnregisteredVariable;
    return state->setResultLong(state, found->second);
}

// The rows fix how operands decide the type of the result. A quotient stays a whole number if
// nothing is left over and it fits: 6 / 2 gives the long 3, 7 / 2 the double 3.5. A remainder cuts
// its operands first, so 7.9 % 2 is 7 % 2 = 1, and takes the sign of the left one, so -7 % 2 is -1
// but 7 % -3 is 1. A sum of longs wraps at 32 bits.
TEST(ExprEval, TruthAndNumberRules) {
    struct Case {
        const char* text;
        int type;
        const char* value;
    } const kCases[] = {
        {"FALSE == FALSE", kExprBool, "TRUE"},
        {"FALSE != FALSE", kExprBool, "FALSE"},
        {"TRUE > FALSE", kExprBool, "TRUE"},
        {"FALSE >= TRUE", kExprBool, "FALSE"},
        {"\"abc\" == \"xyz\"", kExprBool, "TRUE"},
        {"\"2\" == 2", kExprBool, "TRUE"},
        {"2.5 > 2", kExprBool, "TRUE"},
        {"2.5 == 2", kExprBool, "FALSE"},
        // Integers and truth values, in any mix but two truth values, compare as whole numbers.
        {"TRUE == 1", kExprBool, "TRUE"},
        {"FALSE < 1", kExprBool, "TRUE"},
        {"-3 < 2", kExprBool, "TRUE"},
        {"INT(2.7) >= 2", kExprBool, "TRUE"},
        {"INT(2.7) != 2.0", kExprBool, "FALSE"},
        {"2 >= 2.5", kExprBool, "FALSE"},
        {"7 / 2", kExprDouble, "3.500000"},
        {"6 / 2", kExprLong, "3"},
        {"-7 / 2", kExprDouble, "-3.500000"},
        {"7.9 % 2", kExprLong, "1"},
        {"-7 % 2", kExprLong, "-1"},
        {"0 - \"5\"", kExprLong, "-5"},
        {"1 + 2 * 3 - 4", kExprLong, "3"},
        {"2147483647 + 1", kExprLong, "-2147483648"},
        // The one quotient and the one remainder of 32-bit numbers that leave their range.
        {"(0 - 2147483647 - 1) / -1", kExprDouble, "2147483648.000000"},
        {"(0 - 2147483647 - 1) % -1", kExprLong, "0"},
        {"(0 - 2147483647 - 1) / 2", kExprLong, "-1073741824"},
        {"-6 / -2", kExprLong, "3"},
        {"7 % -3", kExprLong, "1"},
        {"\"1.5\" + 1", kExprDouble, "2.500000"},
        {"- - 5", kExprLong, "5"},
        {"!0", kExprBool, "TRUE"},
        {"!\"true\"", kExprBool, "TRUE"}, // a text is true by its number: "true" reads as 0
        {"0.5 && 1", kExprBool, "TRUE"},
        {"\"x\"", kExprString, "x"},
        {"", kExprBool, "TRUE"},
    };
    for (const Case& c : kCases) {
        const Outcome got = Evaluate(c.text);
        EXPECT_EQ(got.code, 0) << c.text;
        EXPECT_EQ(got.type, c.type) << c.text;
        EXPECT_EQ(got.text, c.value) << c.text;
    }
}

// Each failing text must give its code, no value and at least one log line. 5 % 0.5 is a division
// by zero because the right operand is cut to 0 first. A minus sign before the text "5" is
// refused, although 0 - "5" gives -5 in the test above.
TEST(ExprEval, ErrorsAreCodesWithLogLines) {
    struct Case {
        const char* text;
        int code;
    } const kCases[] = {
        {"1 / 0", kExprDivisionByZero},
        {"1 % 0", kExprDivisionByZero},
        {"5 % 0.5", kExprDivisionByZero},
        {"TRUE + 1", kExprBooleanArithmetic},
        {"-\"5\"", kExprBooleanArithmetic},
        {"-TRUE", kExprBooleanArithmetic},
        {"nosuch(1)", kExprUnknownFunction},
        {"fieldexist(1, 2)", kExprUnknownFunction},
        {"isEtype(1, 2, 3)", kExprUnknownFunction},
        {"\"\" + 1", kExprInvalidArgument},
    };
    for (const Case& c : kCases) {
        // The log grows from one evaluation to the next, so without the removal a line left by an
        // earlier row would satisfy the count for this one.
        std::remove("errlog.err");
        const Outcome got = Evaluate(c.text);
        EXPECT_EQ(got.code, c.code) << c.text;
        EXPECT_EQ(got.type, 0) << c.text;
        EXPECT_GE(LinesWithCode("errlog.err", 1111), 1) << c.text;
    }
    // An error is reported at every level above it: the division and the comparison.
    std::remove("errlog.err");
    EXPECT_EQ(Evaluate("(1 / 0) == 1").code, kExprDivisionByZero);
    EXPECT_EQ(LinesWithCode("errlog.err", 1111), 2);
    const std::string log = testsupport::ReadFile("errlog.err");
    // 1058 is the error code and 196 the node type of the division.
    EXPECT_NE(log.find("BedingungsFehler 1058: Operator 196 (division)"), std::string::npos);
    std::remove("errlog.err");
    Evaluate("nosuch(1)");
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("\"nosuch()\" Funktion unbekannt"),
              std::string::npos);
}

// The number of resolver calls shows which operands were evaluated. In zero || zero || x neither
// of the first two decides, so 3 names are resolved. In x || nosuch the 1 from x decides, and
// nosuch, which would give an error, is not asked for. Literals do not reach the resolver, so 0 ||
// x counts 1.
TEST(ExprEval, ShortCircuitsSkipTheSecondOperand) {
    struct Case {
        const char* text;
        int resolved;
        const char* value;
    } const kCases[] = {
        {"TRUE || x", 0, "TRUE"},         {"0 || x", 1, "TRUE"},
        {"FALSE && x", 0, "FALSE"},       {"1 && x", 1, "TRUE"},
        {"zero || zero || x", 3, "TRUE"}, {"x || nosuch", 1, "TRUE"},
        {"zero && unknown", 1, "FALSE"},
    };
    for (const Case& c : kCases) {
        g_resolved = 0;
        const Outcome got = Evaluate(c.text, CountingResolver);
        EXPECT_EQ(got.code, 0) << c.text;
        EXPECT_EQ(got.text, c.value) << c.text;
        EXPECT_EQ(g_resolved, c.resolved) << c.text;
    }
}

// expr_truth has rules of its own, apart from those of the operators. The text "true" is true here
// although !"true" evaluates to TRUE, and 0.5 is false here although 0.5 && 1 evaluates to TRUE,
// so one cannot stand in for the other.
TEST(ExprEval, TruthAndTextOfValues) {
    struct Case {
        ExprNode* value;
        int truth;
        const char* text; // null: no text
    } const kCases[] = {
        {expr_newtext(kExprString, "true", 4), 1, "true"},
        {expr_newtext(kExprString, "  FALSE or not", 14), 0, "  FALSE or not"},
        {expr_newtext(kExprString, "12", 2), 1, "12"},
        {expr_newtext(kExprString, "", 0), 0, ""},
        {expr_newdouble(0.5), 0, "0.500000"},
        {expr_newdouble(-1.25), 1, "-1.250000"},
        {expr_newbool(1), 1, "TRUE"},
        {expr_newlong(0), 0, "0"},
        {expr_newnull(), 0, nullptr},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(expr_truth(c.value), c.truth) << c.value->type;
        const std::optional<std::string> text = expr_valtext(c.value);
        EXPECT_EQ(text.has_value(), c.text != nullptr) << c.value->type;
        if (text && c.text) {
            EXPECT_EQ(*text, c.text);
        }
        expr_freenode(c.value);
    }
}

// The trace switch outlives a single evaluation, so the calls share one log. TRACE(1) leaves one
// line because its argument is evaluated while the trace is still off; TRACE(0) leaves just its
// argument's line because the trace is off once the call ends. The whole file is compared, so it
// must hold nothing when the test starts.
TEST(ExprEval, TraceWritesOneLinePerNodeBetweenSeparators) {
    EXPECT_EQ(Evaluate("TRACE(1)").text, "1");
    EXPECT_EQ(Evaluate("1 < 2").text, "TRUE");
    EXPECT_EQ(Evaluate("TRACE(0)").text, "0");
    Evaluate("3 == 3"); // not traced
    const std::string separator(60, '=');
    const std::string log = testsupport::ReadFile("trace_ne.log");
    // The switching call is traced when the trace is on after it; operands come first.
    EXPECT_EQ(log, separator + "\n" +
                       " TRACE( 1 )->  1 \n"
                       " 1 ->  1 \n"
                       " 2 ->  2 \n"
                       "( 1  <  2 )->  TRUE \n"
                       " 0 ->  0 \n" +
                       separator + "\n");
}

TEST(ExprEval, NestingIsBoundedWhileLongChainsAreNot) {
    std::string chain;
    for (int i = 0; i < 999; ++i)
        chain += "0 || ";
    chain += "1";
    // The chain of 1,000 terms is walked in a loop: it fits a small stack...
    ExprNode* tree = Compile(chain);
    const bool ran = testsupport::run_on_small_stack([&] {
        ExprNode* value = nullptr;
        EXPECT_EQ(expr_evaluate_cb(nullptr, tree, &value, nullptr), 0);
        EXPECT_EQ(expr_truth(value), 1);
        expr_free(&value);
    });
    EXPECT_TRUE(ran);
    expr_free(&tree);
    // ... and adds no nesting below 1,000 levels of NOT.
    EXPECT_EQ(Evaluate(std::string(1000, '!') + "(" + chain + ")").text, "TRUE");
    std::string sum = "0";
    for (int i = 0; i < 1000; ++i)
        sum += " + 1";
    EXPECT_EQ(Evaluate(sum).text, "1000");

    // A hand-built tree of 1,100 nested NOTs is too deep.
    tree = expr_newbool(0);
    for (int i = 0; i < 1100; ++i)
        tree = expr_newop(kExprNot, tree);
    ExprNode* value = nullptr;
    // Nesting beyond the limit is reported with the code for lack of memory, and no value is
    // handed out, so only the tree is left to free.
    EXPECT_EQ(expr_evaluate_cb(nullptr, tree, &value, nullptr), kExprOutOfMemory);
    EXPECT_EQ(value, nullptr);
    expr_free(&tree);
}

int Throwing(EvalState*) {
    throw std::runtime_error("handler fault");
}

// The exception is caught within the evaluation and comes back as a code. The log line names the
// function whose handler threw.
TEST(ExprEval, AThrowingHandlerGives1000WithItsLine) {
    ASSERT_EQ(condfunc_register("throwingTest", 0, Throwing), 0);
    EXPECT_EQ(Evaluate("throwingTest()").code, kExprOutOfMemory);
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("Unhandled Exception in throwingTest()"),
              std::string::npos);
    EXPECT_EQ(LinesWithCode("errlog.err", 1116), 1);
}

// fun_eval and fun_check report an outcome in opposite ways: for Big, which holds, the first gives
// 1 and the second 0. Limit yields the number 5 and no truth value, so the first gives
// kExprBooleanComparison and the second -1.
TEST(ExprEval, NamedExpressionsResolveAndRecursionIsCaught) {
    ExprSymbolList list{};
    ASSERT_EQ(symlist_add(&list, "Limit", kExprSymbolFun, Compile("2 + 3")), 0);
    ASSERT_EQ(symlist_add(&list, "Big", kExprSymbolFun, Compile("Limit > 4")), 0);
    ASSERT_EQ(symlist_add(&list, "Small", kExprSymbolFun, Compile("Limit < 4")), 0);
    // Pong is not in the list yet when Ping is compiled: names are looked up during evaluation,
    // which is what makes a cycle possible.
    ASSERT_EQ(symlist_add(&list, "Ping", kExprSymbolFun, Compile("Pong || 0")), 0);
    ASSERT_EQ(symlist_add(&list, "Pong", kExprSymbolFun, Compile("1 && Ping")), 0);
    ASSERT_EQ(symlist_add(nullptr, "GlobalFlag", kExprSymbolFun, Compile("TRUE")), 0);
    VTL_DB_WD context;
    context.symbols = &list;

    EXPECT_EQ(fun_eval(&context, &list, "Big"), 1);
    EXPECT_EQ(fun_eval(&context, &list, "GlobalFlag"), 1); // from the process-wide list
    EXPECT_EQ(fun_eval(&context, &list, "Limit"), kExprBooleanComparison);
    EXPECT_EQ(fun_check(&context, "Big"), 0);
    EXPECT_EQ(fun_check(&context, "Small"), 1);
    EXPECT_EQ(fun_check(&context, "Limit"), -1);
    EXPECT_EQ(LinesWithCode("errlog.err", 1114), 1);
    EXPECT_EQ(fun_defined(&context, "Big"), 1);
    EXPECT_EQ(fun_defined(nullptr, "Big"), 0); // a module's symbol needs its context
    EXPECT_EQ(fun_defined(nullptr, "GlobalFlag"), 1);

    // Ping asks for Pong, and Pong asks for Ping again because 1 && needs its right side. The
    // second Ping is found among the running expressions, and the evaluation ends with -2 instead
    // of going round for ever.
    EXPECT_EQ(fun_eval(&context, &list, "Ping"), -2);
    EXPECT_EQ(LinesWithCode("errlog.err", 4722), 1);
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("()Recursion in Expression \"Ping\""), std::string::npos);
    EXPECT_NE(log.find("RecursionElement()F 0 \"Ping\""), std::string::npos);
    EXPECT_NE(log.find("StackTop()F 0 \"Pong\""), std::string::npos);
    EXPECT_EQ(LinesWithCode("errlog.err", 4724), 3); // one dump: the element, Pong, Ping

    // The caller must release the text with std::free, also for an unknown name, which gives a
    // text and not null.
    char* dump = dumpfun(&list, "Big");
    EXPECT_STREQ(dump, "Big=( Limit  >  4 )");
    std::free(dump);
    dump = dumpfun(&list, "Nothing");
    EXPECT_STREQ(dump, "Nothing=(unknown)");
    std::free(dump);
    EXPECT_FALSE(std::filesystem::exists("_dmpname.fun"));

    // A context empties its own list, a null context the process-wide one. Without the second call
    // GlobalFlag would outlive this test.
    symlist_free(&context);
    EXPECT_EQ(list.blocks, nullptr);
    EXPECT_EQ(fun_defined(&context, "Big"), 0);
    symlist_free(nullptr);
    EXPECT_EQ(fun_defined(nullptr, "GlobalFlag"), 0);
}

} // namespace
