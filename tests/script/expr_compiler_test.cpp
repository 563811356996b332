/*
 * Compiles condition texts and compares the error code and the shape of the resulting tree with
 * tables. The helper compile hands a text to expr_compile, lets show turn the tree into a string,
 * and frees the tree, so the table tests compare plain strings. As show prints operators by their
 * node type numbers, the tables pin those numbers too. Later tests cover where a text ends, the
 * nesting limit, and chains too long for recursion, which are walked link by link instead.
 */
#include "script/expr_compiler.h"

#include "script/expr_error.h"

#include "script/small_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace script;

namespace {

// A tree in a compact form read through the nodes' types and links: operators as
// "code(first,second)", names bare, "fn:" before a function name, longs as digits, doubles after
// "d", strings in quotes, "-" for a null link.
std::string show(const ExprNode* node) {
    if (node == nullptr)
        return "-";
    switch (node->type) {
    case kExprLong:
        return std::to_string(node->value.integer);
    case kExprDouble: {
        char text[64];
        // %g prints 12.0 as "12", so the leading "d" is what tells a double from a long; infinity
        // comes out as "dinf".
        std::snprintf(text, sizeof text, "d%g", node->value.real);
        return text;
    }
    case kExprBool:
        return node->value.integer ? "TRUE" : "FALSE";
    case kExprString:
        return "\"" + std::string(node->text()) + "\"";
    case kExprName:
        return node->text();
    case kExprFuncName:
        return std::string("fn:") + node->text();
    // Unary operators use the first link alone, so a stray second link would not show up here.
    case kExprNot:
    case kExprPlus:
    case kExprMinus:
        return std::to_string(node->type) + "(" + show(node->first) + ")";
    // Besides binary operators this takes calls (182) and argument links (183). A call without
    // arguments has a null second link, hence "182(fn:f,-)".
    default:
        return std::to_string(node->type) + "(" + show(node->first) + "," + show(node->second) +
               ")";
    }
}

struct Compiled {
    int code;
    std::string tree;
};

// The code and the tree's form; the tree is "" when null is stored on an error.
Compiled compile(const std::string& text, std::size_t length = std::string::npos) {
    // Its address marks a result that was not written: expr_compile must store a tree or null,
    // even when it fails.
    ExprNode stale{};
    ExprNode* tree = &stale;
    const int code = expr_compile(text.c_str(), std::min(length, text.size()), &tree);
    // Returns ahead of expr_free, because stale lives on the stack and must not be freed.
    if (tree == &stale)
        return {code, "nothing stored"};
    Compiled result{code, code == 0 ? show(tree) : (tree == nullptr ? "" : "tree on error")};
    expr_free(&tree);
    return result;
}

std::string repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

TEST(ExprCompiler, BuildsTreesWithTheLanguagesGroupingAndLiterals) {
    struct Case {
        const char* text;
        const char* tree;
    };
    // "||" and "&&" group to the right and arithmetic to the left: "8 - 2 - 1" is (8 - 2) - 1,
    // which is 5 and not 7. A ';' ends the whole text, but within a call just the current
    // argument, so "f(a; junk junk, b)" still has two. Empty arguments are dropped. In a string
    // only \" is resolved, while \n stays two characters.
    const Case kCases[] = {
        {"", "TRUE"},
        {" \t\r\n\f\v", "TRUE"},
        {"/* only a comment */", "TRUE"},
        {"a || b && c", "179(a,180(b,c))"},
        {"a || b || c", "179(a,179(b,c))"},
        {"a && b && c", "180(a,180(b,c))"},
        {"(a || b) && c", "180(179(a,b),c)"},
        {"1 + 2 * 3", "193(1,195(2,3))"},
        {"8 - 2 - 1", "194(194(8,2),1)"},
        {"8 / 2 % 3 * 4", "195(197(196(8,2),3),4)"},
        {"- - 5", "205(205(5))"},
        {"! ! a", "181(181(a))"},
        {"x + + 1", "193(x,204(1))"},
        {"a+1>=b-1", "199(193(a,1),194(b,1))"},
        {"a == 1 && b != 2", "180(202(a,1),203(b,2))"},
        {"a < 1 || a <= 2 || a > 3", "179(200(a,1),179(201(a,2),198(a,3)))"},
        {"a > 1 ; rest ( is ignored", "198(a,1)"},
        {"12.", "d12"},
        {"1.25", "d1.25"},
        {"2nd", "2nd"},
        {"007", "7"},
        {"4294967296", "2147483647"},
        {"TRUE", "TRUE"},
        {"FALSE", "FALSE"},
        {"True", "True"},
        {"a_1", "a_1"},
        {R"("say \"hi\" \n")", R"("say "hi" \n")"},
        {R"("")", R"("")"},
        {"a ||\t\\\n b", "179(a,b)"},
        {"a /* x */ && /* y */ b", "180(a,b)"},
        {"a /* never closed", "a"},
        {"f()", "182(fn:f,-)"},
        {"f( /* nothing */ )", "182(fn:f,-)"},
        {"f(a)", "182(fn:f,a)"},
        {"f (a)", "182(fn:f,a)"},
        {"f(a,,b)", "182(fn:f,183(a,b))"},
        {"f(a, b)", "182(fn:f,183(a,b))"},
        {"f(a, b, c)", "182(fn:f,183(a,183(b,c)))"},
        {"f(a; junk junk, b)", "182(fn:f,183(a,b))"},
        {R"(f("(", g(x, (y)), -z))", R"(182(fn:f,183("(",183(182(fn:g,183(x,y)),205(z)))))"},
        {"f(a) && !g()", "180(182(fn:f,a),181(182(fn:g,-)))"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const Compiled got = compile(c.text);
        EXPECT_EQ(got.code, 0);
        EXPECT_EQ(got.tree, c.tree);
    }
}

TEST(ExprCompiler, MalformedTextsGiveTheirCodeAndNoTree) {
    struct Case {
        std::string text;
        int code;
    };
    // The same fault can give different codes by its surroundings: "a b" is 1071, but after a
    // closed group "(a) b" is 1060, while a call as in "f(a) b" counts as a plain operand. A
    // missing ')' hides faults inside an argument: "f(a b, c)" is 1071, "f(a, b c" is 1042. The
    // literal with \xdf is split because a hex escape would also swallow the following "e".
    const Case kCases[] = {
        {";", 1020},
        {"a < b < c", 1020},
        {"a = 1", 1020},
        {"1.2.3", 1020},
        {"_abc", 1020},
        {"gr\xfc\xdf"
         "e",
         1020},
        {"||", 1020},
        {"a\\\n|| b", 1020},
        {"(x++)", 1020}, // failure inside on a two-character token: the group reads as unclosed
        {"f(a", 1042},
        {"(a", 1042},
        {"(", 1042},
        {"f(g(a)", 1042},
        {"f(a, b c", 1042}, // the argument runs to the end before it is compiled
        {"x++", 1051},
        {"x --1", 1051},
        {"* 2", 1051},
        {"a * / 2", 1051},
        {"()", 1059},
        {"a)", 1059},
        {"1 (", 1059},
        {"a + )", 1059},
        {"(a % )", 1059},
        {"(-)", 1059}, // failure inside on a one-character token stands
        {"(a) b", 1060},
        {"(a) 1", 1060},
        {"(a) \"s\"", 1060},
        {"\"abc", 1063},
        {"\"", 1063},
        {"\"abc\\\"", 1063},
        {"(a,b)", 1069},
        {"a, b", 1069},
        {",", 1069},
        {"f((a, b))", 1069},
        {"a +", 1070},
        {"!", 1070},
        {"a || /* b", 1070},
        {"f(a +)", 1070},
        {"a b", 1071},
        {"a 1", 1071},
        {"1 \"s\"", 1071},
        {"f(a b, c)", 1071},
        {"f(a) b", 1071},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const Compiled got = compile(c.text);
        EXPECT_EQ(got.code, c.code);
        EXPECT_EQ(got.tree, "");
    }
}

TEST(ExprCompiler, TheTextEndsAtItsLengthOrItsNul) {
    struct Case {
        std::string text;
        std::size_t length;
        Compiled want;
    };
    // The strings with a NUL are built with an explicit count of 7, since the constructor would
    // otherwise stop at the NUL. Cutting "(a)" to 2 characters loses the ')' and gives the code
    // for an unclosed group.
    const Case kCases[] = {
        {std::string("a\0 || b", 7), 7, {0, "a"}},
        {std::string("a ||\0 b", 7), 7, {1070, ""}},
        {"a || b", 1, {0, "a"}},
        {"a || b", 0, {0, "TRUE"}},
        {"(a)", 2, {1042, ""}},
        {"f(a, b)", 4, {1042, ""}},
        // A token that begins within the length runs on to the terminator.
        {"abc || d", 2, {0, "abc"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const Compiled got = compile(c.text, c.length);
        EXPECT_EQ(got.code, c.want.code);
        EXPECT_EQ(got.tree, c.want.tree);
    }
    ExprNode* tree = nullptr;
    // A null text reads as an empty one even though the length says 5.
    EXPECT_EQ(expr_compile(nullptr, 5, &tree), 0);
    EXPECT_EQ(show(tree), "TRUE");
    expr_free(&tree);
}

TEST(ExprCompiler, NestingIsBoundedAt1024Levels) {
    struct Case {
        std::string name;
        std::string (*text)(int levels);
    };
    const Case kCases[] = {
        {"parentheses", [](int n) { return repeat("(", n) + "a" + repeat(")", n); }},
        {"unary signs", [](int n) { return repeat("- ", n) + "5"; }},
        {"negations", [](int n) { return repeat("!", n) + "a"; }},
        {"call arguments", [](int n) { return repeat("f(", n) + "a" + repeat(")", n); }},
        {"mixed", [](int n) { return repeat("-(", n / 2) + "a" + repeat(")", n / 2); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compile(c.text(1024)).code, 0);
        // 1026 and not 1025, because "mixed" halves n: 1025 / 2 is 512 pairs, the same as for
        // 1024, and would still pass.
        const Compiled deeper = compile(c.text(1026));
        EXPECT_EQ(deeper.code, kExprOutOfMemory);
        EXPECT_EQ(deeper.tree, "");
    }
    EXPECT_EQ(compile(repeat("(", 100 * 1024)).code, kExprOutOfMemory);
    EXPECT_EQ(compile(repeat("f(", 50 * 1024) + "a" + repeat(")", 50 * 1024)).code,
              kExprOutOfMemory);
    // Unclosed calls report the missing ')' and not the depth, because the end of an argument is
    // looked for before the argument is compiled. Unclosed parentheses above are entered one by
    // one and reach the limit first.
    EXPECT_EQ(compile(repeat("f(", 50 * 1024)).code, kExprMissingClose);
}

// Chains of binary operators cost no stack per operator: long ones compile and are freed on a
// small stack.
TEST(ExprCompiler, LongOperatorChainsAreNotNesting) {
    const int kTerms = 20000;
    std::string ors = "a0";
    for (int i = 1; i < kTerms; ++i)
        ors += " || a" + std::to_string(i);
    const std::string subtractions = "1" + repeat(" - 1", kTerms);
    const std::string arguments = "f(" + repeat("x, ", kTerms) + "y)";
    // A failing ASSERT in the lambda leaves only the lambda, not the test.
    ASSERT_TRUE(testsupport::run_on_small_stack([&] {
        ExprNode* tree = nullptr;
        ASSERT_EQ(expr_compile(ors.c_str(), ors.size(), &tree), 0);
        int count = 0;
        const ExprNode* node = tree;
        // Follows the links in a loop because show calls itself once per level and would need the
        // stack this test withholds.
        for (; node->type == kExprOr; node = node->second) {
            ASSERT_EQ(std::string(node->first->text()), "a" + std::to_string(count));
            ++count;
        }
        // 20000 names are joined by 19999 operators, and the walk ends on the last name, a19999.
        EXPECT_EQ(count, kTerms - 1);
        EXPECT_EQ(std::string(node->text()), "a" + std::to_string(kTerms - 1));
        expr_free(&tree);

        // Sums group to the left: the chain runs down the first links.
        ASSERT_EQ(expr_compile(subtractions.c_str(), subtractions.size(), &tree), 0);
        count = 0;
        for (node = tree; node->type == kExprSub; node = node->first)
            ++count;
        EXPECT_EQ(count, kTerms);
        expr_free(&tree);

        ASSERT_EQ(expr_compile(arguments.c_str(), arguments.size(), &tree), 0);
        count = 0;
        // Starts at the second link, as the first holds the function name. 20001 arguments need
        // 20000 links.
        for (node = tree->second; node->type == kExprNextArg; node = node->second)
            ++count;
        EXPECT_EQ(count, kTerms);
        expr_free(&tree);
    }));
}

TEST(ExprCompiler, HugeNumbersClampOrOverflowToInfinity) {
    EXPECT_EQ(compile(repeat("9", 100000)).tree, "2147483647");
    EXPECT_EQ(compile("2147483647").tree, "2147483647");
    // The sign is an operator of its own, applied after 2147483648 has been clamped, so the result
    // is one above the smallest int.
    EXPECT_EQ(compile("-2147483648").tree, "205(2147483647)");
    // 400 digits exceed the largest double, about 1.8e308.
    EXPECT_EQ(compile(repeat("9", 400) + ".5").tree, "dinf");
}

} // namespace
