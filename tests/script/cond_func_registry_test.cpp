/*
 * Exercises the table that maps a function name and argument count to a handler. condfunc_register
 * adds an entry, condfunc_lookup turns name and count into an index, and condfunc_handler and
 * condfunc_nargs read the entry at that index. condfunc_dump writes the table as text, which the
 * tests search for what they cannot ask directly, such as order and duplicates. Threads share the
 * one table.
 */
#include "script/cond_func_registry.h"

#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace script;

namespace {

int Zero(EvalState* state) {
    return state->setResultLong(state, 0);
}

// A second handler, needed to register one name and count with two different functions.
int Other(EvalState* state) {
    return state->setResultLong(state, 1);
}

std::string Dump() {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    condfunc_dump(stream);
    // The stream's buffer and size are final only after the close, so the text is copied
    // afterwards; the buffer then belongs to the caller and is freed here.
    std::fclose(stream);
    std::string dump(text, size);
    std::free(text);
    return dump;
}

// The codes tell the reasons apart: -1 no handler, -2 a null, empty or blank name, -3 an argument
// count outside 0 to 3, -4 a name that is too long. 62 characters still pass, 63 do not.
TEST(CondFuncRegistry, RefusalsAndDuplicates) {
    const std::string name62(62, 'n');
    const std::string name63(63, 'n');
    struct Case {
        const char* name;
        int nargs;
        CondFuncHandler handler;
        int result;
    } const kCases[] = {
        {"refused", 0, nullptr, -1},   {nullptr, 0, Zero, -2},       {"", 0, Zero, -2},
        {" \t ", 0, Zero, -2},         {"fourArgs", 4, Zero, -3},    {"negative", -1, Zero, -3},
        {name63.c_str(), 0, Zero, -4}, {name62.c_str(), 0, Zero, 0}, {"twice", 0, Zero, 0},
        {"twice", 0, Zero, 0},         {"twice", 0, Other, 0}, // same name and count, another
                                                               // handler: a second entry
    };
    for (const Case& c : kCases)
        EXPECT_EQ(condfunc_register(c.name, c.nargs, c.handler), c.result)
            << (c.name ? c.name : "(null)") << " " << c.nargs;

    EXPECT_EQ(condfunc_lookup(name63.c_str(), -1), -1);
    const int first = condfunc_lookup("twice", 0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(condfunc_handler(first), Zero); // a lookup finds the entry registered first
    EXPECT_EQ(condfunc_nargs(first), 0);
    EXPECT_EQ(condfunc_lookup("twice", 1), -1);
    EXPECT_EQ(condfunc_lookup("TWICE", 0), -1); // names are case-sensitive
    // An index outside the table is answered with -1 or null, so a failed lookup can be passed on.
    EXPECT_EQ(condfunc_nargs(-1), -1);
    EXPECT_EQ(condfunc_handler(100000), nullptr);
    const std::string dump = Dump();
    std::size_t lines = 0;
    for (std::size_t at = dump.find("twice()\n"); at != std::string::npos;
         at = dump.find("twice()\n", at + 1))
        ++lines;
    // Three registrations of "twice" leave two entries, as the exact repeat adds none.
    EXPECT_EQ(lines, 2u);
}

TEST(CondFuncRegistry, BuiltinsRegisterOnceInTheirOrderAndDumpWithArguments) {
    ExprNode* tree = nullptr;
    // 17 is the length of the text. The explicit registration comes later, so the built-in names
    // must be known by the time this compiles.
    ASSERT_EQ(expr_compile("fieldflag(1) == 0", 17, &tree), 0);
    ExprNode* value = nullptr;
    // Evaluated without a context, fieldflag gives 0, which makes the comparison true.
    EXPECT_EQ(expr_eval(nullptr, tree, &value), 0);
    EXPECT_EQ(expr_truth(value), 1);
    expr_free(&value);
    expr_free(&tree);
    condfunc_register_builtins(); // again: nothing new

    const std::string dump = Dump();
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(dump.rfind("\ncondition/expression functions\nTRACE(arg1)\nexist(arg1)\n", 0), 0u)
        << dump;
    EXPECT_NE(dump.find("isReplTransfering()\nchkref(arg1, arg2, arg3)\n"), std::string::npos)
        << dump; // the general table before the context table
    for (const char* line : {"isEtype(arg1)\n", "isEtype(arg1, arg2)\n", "doc0exist()\n",
                             "fieldexist(arg1)\n", "fieldflag(arg1)\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line;
    EXPECT_LT(dump.find("lock()\n"), dump.find("fieldexist(arg1)\n")); // context before fields
    // First and last position agree, so the second registration did not list the function twice.
    EXPECT_EQ(dump.find("fieldexist(arg1)\n"), dump.rfind("fieldexist(arg1)\n"));
    EXPECT_GE(condfunc_lookup("isEtype", 1), 0);
    EXPECT_GE(condfunc_lookup("isEtype", 2), 0);
    EXPECT_EQ(condfunc_lookup("isEtype", 3), -1);
    condfunc_dump(nullptr); // writes nothing, fails nothing
}

TEST(CondFuncRegistry, RegistersAndLooksUpFromSeveralThreads) {
    std::vector<std::thread> threads;
    // Eight threads add 200 names each, 1600 in all, with counts 0 to 3, while the built-ins are
    // registered over and over. An index must stay valid while other threads add entries.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                const std::string name = "threaded" + std::to_string(t) + "_" + std::to_string(i);
                EXPECT_EQ(condfunc_register(name.c_str(), t % 4, Zero), 0);
                const int index = condfunc_lookup(name.c_str(), t % 4);
                EXPECT_GE(index, 0);
                EXPECT_EQ(condfunc_handler(index), Zero);
                condfunc_register_builtins();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The last name of thread 7, whose argument count is 7 % 4 = 3.
    EXPECT_GE(condfunc_lookup("threaded7_199", 3), 0);
    EXPECT_GE(condfunc_lookup("TRACE", 1), 0);
}

} // namespace
