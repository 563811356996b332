/*
 * Checks public functions that forward to a target, and the table that holds them. The fixture
 * prepares a module with one procedure, CALC, and puts a new function table into its context;
 * Declare adds functions to that table. Whether a target names a procedure of the module decides
 * both how the function is displayed and printed and where a call through the table goes.
 */
#include "types/dbp_public_func.h"

#include "types/proc_module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using proctest::S;

// A module context holding the procedure CALC (returning 3) and a function table of its own.
class DbpPublicFuncTest : public ::testing::Test {
protected:
    DbpPublicFuncTest() {
        // The procedure returns 3, a value the dispatcher's -117 cannot be mistaken for.
        module.Procedure("CALC", {S::ret("3")});
        module.context.functions = new CDbpPublicFuncList(module.session.p, &module.context);
    }
    // The target and the default argument are set before the function enters the table. The
    // returned pointer refers to the same object the table now holds, so tests can inspect it
    // directly.
    CPublicFuncDBP* Declare(const char* name, const char* target, const char* argument = "") {
        auto* function = new CPublicFuncDBP(module.context.functions, name, 0);
        function->SetTarget(target);
        function->set_argDefault(argument);
        EXPECT_EQ(module.context.functions->add(function), 0) << name;
        return function;
    }
    static std::string Printed(CPublicFuncVTL* function) {
        std::FILE* stream = std::tmpfile();
        function->Print(stream);
        std::rewind(stream);
        std::string text;
        // The character is kept as an int, because as a char the byte 255 could not be told from
        // EOF.
        for (int c; (c = std::fgetc(stream)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(stream);
        return text;
    }

    proctest::ProcModule module;
};

TEST_F(DbpPublicFuncTest, NamesAndPrintoutsShowTheTarget) {
    struct Case {
        const char* name;
        const char* target;
        const char* argument;
        const char* display;
        const char* printedTail;
    };
    // The target's leading name is compared whole and without regard to case: calc(1) is the
    // procedure CALC, CALCX is not. Only procedure targets get the module name in brackets and the
    // procedure mark in the printout.
    const Case kCases[] = {
        {"RUN_CALC", "CALC", "", "RUN_CALC->CALC[test.dbq]", " \t-> CALC   !! procedure !! \n"},
        {"WITH_ARG", "calc(1)", "x y", "WITH_ARG->calc(1)[test.dbq]",
         " \t-> calc(1) arg=\"x y\"   !! procedure !! \n"},
        {"NOT_PROC", "CALCX", "", "NOT_PROC->CALCX", " \t-> CALCX\n"},
        {"BUILTIN", "___Return_1", "a", "BUILTIN->___Return_1", " \t-> ___Return_1 arg=\"a\"\n"},
    };
    for (const Case& c : kCases) {
        CPublicFuncDBP* function = Declare(c.name, c.target, c.argument);
        EXPECT_STREQ(function->GetName(), c.display) << c.name;
        char head[64];
        // The name is padded to 32 characters, followed by its length and its hash modulo 19.
        // RUN_CALC has 8 characters and so prints L:08.
        std::snprintf(head, sizeof head, "%-32s (L:%2.2d,H:%3.3d) ", c.name,
                      static_cast<int>(std::string(c.name).size()),
                      static_cast<int>(function->GetHash() % 19));
        EXPECT_EQ(Printed(function), head + std::string(c.printedTail)) << c.name;
    }
    // Printing to a null stream is refused with -1 and must not crash.
    EXPECT_EQ(module.context.functions->Find("run_calc")->Print(nullptr), -1);
}

// A procedure target runs in the module; any other goes to the session's dispatcher, which has
// no object model before a login (-117).
TEST_F(DbpPublicFuncTest, ExecuteRunsTheProcedureOrAsksTheDispatcher) {
    struct Case {
        const char* name;
        const char* target;
        int want;
    };
    // In P2 the blank ends the procedure's name, so calc rest still runs CALC and returns 3.
    const Case kCases[] = {
        {"P1", "CALC", 3},
        {"P2", "calc rest", 3},
        {"P3", "___Return_1", -117},
        {"P4", "UNKNOWN", -117},
    };
    for (const Case& c : kCases) {
        Declare(c.name, c.target);
        EXPECT_EQ(module.context.functions->Call(&module.context, c.name, nullptr, nullptr), c.want)
            << c.name;
    }
}

TEST_F(DbpPublicFuncTest, TheTableTakesTheSessionIntoItsContext) {
    // The context starts without a session; the table's constructor must enter it.
    VTL_DB_WD context;
    CDbpPublicFuncList list(module.session.p, &context);
    EXPECT_EQ(context.getCU(), module.session.p);
    EXPECT_EQ(list.GetContext(), &context);
    EXPECT_EQ(list.GetOwner(), module.session.p);
}

} // namespace
