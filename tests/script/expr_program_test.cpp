#include "script/expr_program.h"

#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "script/expr_report.h"
#include "script/expr_walk.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

using namespace script;

namespace {

// What an evaluation did that a caller can see: its code, its value, the names it resolved (in
// order), the error-log lines and the trace lines it wrote.
struct Outcome {
    int code = 0;
    std::string value;
    std::string resolved;
    std::string log;
    std::string trace;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "code " << o.code << ", value [" << o.value << "], resolved [" << o.resolved
               << "]\nlog:\n"
               << o.log << "trace:\n"
               << o.trace;
}

// The error log without its times and errno values, which differ from run to run.
std::string LogLines() {
    std::istringstream in(testsupport::ReadFile("errlog.err"));
    std::string lines;
    for (std::string line; std::getline(in, line);) {
        const std::size_t code = line.find(" :(");
        const std::size_t errnoText = line.rfind(", errno=");
        if (code == std::string::npos || line.compare(code + 3, 5, "-----") == 0)
            continue;
        lines += line.substr(code + 2, errnoText - code - 2) + "\n";
    }
    return lines;
}

std::string g_resolved;
ExprNode* g_subTree = nullptr;                       // "x + two", resolved by the name sub
ExprNode g_ownNode{kExprLong, {}, nullptr, nullptr}; // a node the resolver owns

// Names of every kind of result: numbers, a text, a truth value, a time, no result, a node of the
// resolver's own, an error, an expression evaluated into the same state, and one that switches the
// trace on.
int Resolve(EvalState* state, const char* name) {
    g_resolved += std::string(name) + " ";
    const std::string n = name;
    if (n == "x")
        return state->setResultLong(state, 1);
    if (n == "two")
        return state->setResultLong(state, 2);
    if (n == "zero")
        return state->setResultInt(state, 0);
    if (n == "half")
        return state->setResultDouble(state, 0.5);
    if (n == "s")
        return state->setResultString(state, "2", 0);
    if (n == "word")
        return state->setResultString(state, "abc", 0);
    if (n == "flag")
        return state->setResultBool(state, 1);
    if (n == "when")
        return state->setResultTime(state, 86400);
    if (n == "empty")
        return kExprOk;
    if (n == "own") {
        g_ownNode.value.integer = 7;
        return state->setResultNode(state, &g_ownNode);
    }
    if (n == "sub")
        return expr_evalnode(state, g_subTree);
    if (n == "traceon") {
        g_exprTraceOn = true;
        return state->setResultLong(state, 1);
    }
    return kExprUnregisteredVariable;
}

// Number services that only pass on to the standard ones: a state with them is evaluated
// eagerly, every value set as it is made.
EvalState g_standard;
int PassInt(EvalState* s, std::int32_t v) {
    return g_standard.setResultInt(s, v);
}
int PassLong(EvalState* s, std::int32_t v) {
    return g_standard.setResultLong(s, v);
}
int PassDouble(EvalState* s, double v) {
    return g_standard.setResultDouble(s, v);
}
int PassBool(EvalState* s, int v) {
    return g_standard.setResultBool(s, v);
}
int PassTime(EvalState* s, std::int64_t v) {
    return g_standard.setResultTime(s, v);
}
std::int32_t PassGetLong(EvalState* s, const ExprNode* n) {
    return g_standard.getLong(s, n);
}
double PassGetDouble(EvalState* s, const ExprNode* n) {
    return g_standard.getDouble(s, n);
}

enum class Way { Walk, EagerWalk, Program };

Outcome Evaluate(const ExprNode* tree, Way way, bool traced) {
    std::remove("errlog.err");
    std::remove("trace_ne.log");
    g_resolved.clear();
    g_exprTraceOn = traced;
    EvalState state;
    EXPECT_EQ(evalstate_init(&state, nullptr, nullptr, nullptr, Resolve), 0);
    if (way == Way::EagerWalk) {
        g_standard = state;
        state.setResultInt = PassInt;
        state.setResultLong = PassLong;
        state.setResultDouble = PassDouble;
        state.setResultBool = PassBool;
        state.setResultTime = PassTime;
        state.getLong = PassGetLong;
        state.getDouble = PassGetDouble;
    }
    EvalCore core(&state, way == Way::EagerWalk);
    Value value;
    int nesting = 0;
    Outcome outcome;
    if (way == Way::Program) {
        const std::unique_ptr<ExprProgram> program = ExprProgram::prepare(tree);
        EXPECT_NE(program, nullptr);
        EXPECT_TRUE(program->matches(tree));
        outcome.code = program->run(core, nesting, value);
    } else {
        outcome.code = expr_walk(core, nesting, tree, value);
    }
    EXPECT_EQ(nesting, 0);
    if (outcome.code == kExprOk)
        outcome.code = core.settle(value);
    if (outcome.code == kExprOk && state.result != nullptr)
        outcome.value = std::to_string(state.result->type) + " " +
                        expr_valtext(state.result).value_or("(no text)");
    expr_freenode(state.ownedResult);
    g_exprTraceOn = false;
    outcome.resolved = g_resolved;
    outcome.log = LogLines();
    outcome.trace = testsupport::ReadFile("trace_ne.log");
    return outcome;
}

ExprNode* Compile(const char* text) {
    ExprNode* tree = nullptr;
    EXPECT_EQ(expr_compile(text, std::strlen(text), &tree), 0) << text;
    return tree;
}

class ExprProgramTest : public testing::Test {
protected:
    void SetUp() override { g_subTree = Compile("x + two"); }
    void TearDown() override { expr_free(&g_subTree); }
};

// Every way over a tree (the walk, the walk of a state with replaced services, the prepared
// program) gives the same code, value, callbacks, error-log lines and trace lines, traced and not.
TEST_F(ExprProgramTest, AProgramEvaluatesAsTheWalk) {
    const char* const kCases[] = {
        // literals, arithmetic chains and their rules
        "7",
        "2.5",
        "TRUE",
        "\"text\"",
        "1 + 2 * 3 - 4",
        "7 / 2",
        "6 / 2",
        "-7 % 2",
        "7.9 % 2",
        "2147483647 + 1",
        "(0 - 2147483647 - 1) / -1",
        "(0 - 2147483647 - 1) % -1",
        "x + two * 3 - zero",
        "half * 4",
        "s + 1",
        "\"1.5\" + 1",
        "when + 1",
        // comparisons of every kind of operand
        "x == 1",
        "two > half",
        "s == 2",
        "word == \"abc\"",
        "flag == TRUE",
        "FALSE >= flag",
        "when > 0",
        "half != 0.5",
        "own == 7",
        "(x + 1) * 2 <= 4",
        // chains of || and && with their short circuits, negation and signs
        "zero || x",
        "x || nosuch",
        "zero && nosuch",
        "zero || zero || x && two > 1",
        "!(x == 1) || !zero",
        "(x && two) || (zero && x)",
        "- - 5",
        "-half",
        "+x",
        "-flag",
        "0.5 && 1",
        "word || 0",
        "empty || 1",
        // operands whose last step also does what their holder does next with the value
        "(zero || zero || x + 1) && x * 2 > 1",
        "(x + 1 && two - 2 && x) || zero * 3",
        "x * 2 || nosuch",
        "-x || zero && TRUE",
        "TRUE && x > 0",
        "(x + 1 == 2) == (two > 1)",
        "!(x == 1) && INT(2.7) == 2 || strlen(\"ab\") > 1",
        // calls, also nested in arguments and with wrong counts
        "INT(2.7) + 1",
        "strlen(\"abcd\") * 2",
        "substr(\"abcdef\", 1, INT(half + 2))",
        "eq(x, 1) && ne(two, INT(3))",
        "nosuch(1)",
        "strlen(1, 2)",
        "substr(1, 2, 3, 4)",
        // errors at every depth, reported on the way up
        "1 / 0",
        "(1 / 0) == 1",
        "x + (two % zero)",
        "TRUE + 1",
        "-\"5\"",
        "\"\" + 1",
        "nosuch + 1",
        "x > nosuch",
        "!nosuch",
        "empty + 1",
        "empty == 1",
        // a resolver that evaluates into the same state, and one that switches the trace on
        "sub * 2",
        "sub == 3 && sub > x",
        "x == 1 && traceon > 0 && two * 2 == 4",
        "traceon + x * 3 - 1",
        // the trace switched by the expression itself
        "TRACE(1) && x < two",
        "x < two && TRACE(0) == 0 && two > 1",
    };
    for (const char* text : kCases) {
        ExprNode* tree = Compile(text);
        for (const bool traced : {false, true}) {
            const Outcome walk = Evaluate(tree, Way::Walk, traced);
            EXPECT_EQ(Evaluate(tree, Way::EagerWalk, traced), walk)
                << text << (traced ? " traced" : "");
            EXPECT_EQ(Evaluate(tree, Way::Program, traced), walk)
                << text << (traced ? " traced" : "");
        }
        expr_free(&tree);
    }
}

// Trees no compiler makes: missing operands, the null value, a node of no known type.
TEST_F(ExprProgramTest, HandBuiltTreesAreEvaluatedAsTheWalkDoes) {
    ExprNode* missing = expr_newop(kExprAdd, expr_newlong(1));
    ExprNode* nullValue = expr_newop(kExprNot, expr_newnull());
    ExprNode* unknown = expr_newop(kExprOr, expr_newlong(0));
    unknown->second = expr_newop(kExprNextArg, expr_newlong(1));
    ExprNode* chainEnd = expr_newop(kExprAnd, expr_newlong(1));
    ExprNode* const kTrees[] = {missing, nullValue, unknown, chainEnd};
    for (ExprNode* tree : kTrees) {
        for (const bool traced : {false, true}) {
            const Outcome walk = Evaluate(tree, Way::Walk, traced);
            EXPECT_NE(walk.code, kExprOk);
            EXPECT_EQ(Evaluate(tree, Way::EagerWalk, traced), walk) << tree->type;
            EXPECT_EQ(Evaluate(tree, Way::Program, traced), walk) << tree->type;
        }
        expr_freenode(tree);
    }
}

// A program is used only while every node it was prepared from is unchanged; evaluations of a
// tree changed in place give the changed tree's value.
TEST_F(ExprProgramTest, ATreeChangedInPlaceIsEvaluatedAsItStandsNow) {
    ExprNode* tree = Compile("x + 2 > 2");
    const std::unique_ptr<ExprProgram> program = ExprProgram::prepare(tree);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->matches(tree));
    ExprNode* literal = tree->first->second;
    literal->value.integer = 0;
    EXPECT_FALSE(program->matches(tree));
    literal->value.integer = 2;
    EXPECT_TRUE(program->matches(tree));
    tree->type = kExprLess;
    EXPECT_FALSE(program->matches(tree));
    tree->type = kExprGreater;
    EXPECT_FALSE(program->matches(tree->first));

    // Through the public entry: the first evaluation walks, the next ones run the program.
    struct Step {
        int literal;
        int type;
        const char* value;
    } const kSteps[] = {
        {2, kExprGreater, "TRUE"},  {2, kExprGreater, "TRUE"},  {2, kExprGreater, "TRUE"},
        {0, kExprGreater, "FALSE"}, {0, kExprGreater, "FALSE"}, {5, kExprGreater, "TRUE"},
        {5, kExprLess, "FALSE"},    {5, kExprLess, "FALSE"},
    };
    for (const Step& step : kSteps) {
        literal->value.integer = step.literal;
        tree->type = step.type;
        ExprNode* value = nullptr;
        EXPECT_EQ(expr_evaluate_cb(nullptr, tree, &value, Resolve), kExprOk);
        EXPECT_EQ(expr_valtext(value).value_or(""), step.value) << step.literal << " " << step.type;
        expr_free(&value);
    }
    expr_free(&tree);
}

// A program runs while a named expression nested in it runs its own, and the nesting limit holds
// whichever way a tree is evaluated.
TEST_F(ExprProgramTest, NestedProgramsAndTheNestingLimit) {
    ExprNode* tree = Compile("sub * 2 + sub");
    for (int i = 0; i < 3; ++i) {
        ExprNode* value = nullptr;
        EXPECT_EQ(expr_evaluate_cb(nullptr, tree, &value, Resolve), kExprOk);
        EXPECT_EQ(expr_valtext(value).value_or(""), "9");
        expr_free(&value);
    }
    expr_free(&tree);

    // 1,100 nested NOTs are too deep for the walk; no program is made of them.
    tree = expr_newbool(0);
    for (int i = 0; i < 1100; ++i)
        tree = expr_newop(kExprNot, tree);
    EXPECT_EQ(ExprProgram::prepare(tree), nullptr);
    for (int i = 0; i < 3; ++i) {
        ExprNode* value = nullptr;
        EXPECT_EQ(expr_evaluate_cb(nullptr, tree, &value, nullptr), kExprOutOfMemory);
        EXPECT_EQ(value, nullptr);
    }
    expr_free(&tree);
}

} // namespace
