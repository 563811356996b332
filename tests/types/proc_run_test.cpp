// The procedure interpreter on small procedures built directly: results and Errorlevel, the
// statement kinds and their flags, arg and txt around calls, the lookup of call texts, exits
// across runs, and the limit of procedures in progress.
#include "proc_module.h"

#include "functions/framework/public_func_vtl.h"
#include "support/dbq_writer.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "types/proc_callstack.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace proctest;

// Brace initialisation fills the members in this order, so a row that needs count has to spell out
// marks first, and one that checks Errorlevel spells out both.
struct Case {
    const char* what;
    // The first procedure is the one run.
    std::vector<std::pair<const char*, L>> procedures;
    // What the run returns. Without a return that is the result of the last statement, which need
    // not be Errorlevel: when Q returns 7 and a mark follows the call, the run gives 0 while
    // Errorlevel still holds 7.
    int want;
    // Compared for every row, so leaving it out asserts that no letter was marked.
    const char* marks = "";
    int count = 0;                    // ptCount's countdown
    const char* errorlevel = nullptr; // Errorlevel afterwards; null: not looked at
};

TEST(ProcRun, StatementTable) {
    // In the nested-loop row MORE is TRUE twice, and each round marks A, breaks out of the inner
    // loop and marks B: ABAB. The inner condition T is constant, so a break that did not leave
    // that loop would hang the test rather than fail it.
    const std::vector<Case> cases = {
        {"empty procedure", {{"P", {}}}, 0},
        {"no return: the last statement's result",
         {{"P", {Mark("A"), S::call("Q")}}, {"Q", {S::ret("7")}}},
         7,
         "A",
         0,
         "7"},
        {"no return, last statement a mark",
         {{"P", {S::call("Q"), Mark("A")}}, {"Q", {S::ret("7")}}},
         0,
         "A",
         0,
         "7"},
        {"return 7 ends the procedure", {{"P", {S::ret("7"), Mark("A")}}}, 7, "", 0, "7"},
        {"bare return keeps Errorlevel",
         {{"P", {S::call("Q"), S::ret(), Mark("A")}}, {"Q", {S::ret("3")}}},
         3,
         "",
         0,
         "3"},
        {"return takes the leading number", {{"P", {S::ret("  12abc")}}}, 12, "", 0, "12"},
        {"return of a call substituted through the context",
         {{"P", {S::ret("#(dropped)9")}}},
         9,
         "",
         0,
         "9"},
        {"return of an environment reference", {{"P", {S::ret("$(PTV)")}}}, 42, "", 0, "42"},
        {"break outside a loop does nothing",
         {{"P", {S::plain(kProcBreak), Mark("A"), S::ret("4")}}},
         4,
         "A"},
        {"continue outside a loop does nothing",
         {{"P", {S::plain(kProcContinue), Mark("A"), S::ret("4")}}},
         4,
         "A"},
        {"if true and if false",
         {{"P",
           {S::ifElse("T", {Mark("A")}, {Mark("B")}), S::ifElse("F", {Mark("C")}, {Mark("D")})}}},
         0,
         "AD"},
        {"block runs its list", {{"P", {S::block({Mark("A"), Mark("B")})}}}, 0, "AB"},
        {"while runs while its condition is true",
         {{"P", {S::loop(kProcWhile, "MORE", {Mark("A")})}}},
         0,
         "AAA",
         3},
        {"continue skips the rest of the body and re-tests the condition",
         {{"P", {S::loop(kProcWhile, "MORE", {Mark("A"), S::plain(kProcContinue), Mark("B")})}}},
         0,
         "AAA",
         3},
        {"break leaves the loop, not the procedure",
         {{"P",
           {S::loop(kProcWhile, "T", {Mark("A"), S::plain(kProcBreak), Mark("B")}), Mark("C")}}},
         0,
         "AC"},
        {"break leaves the inner loop only",
         {{"P",
           {S::loop(kProcWhile, "MORE",
                    {S::loop(kProcWhile, "T", {Mark("A"), S::plain(kProcBreak)}), Mark("B")})}}},
         0,
         "ABAB",
         2},
        {"break in a called procedure does not leave the caller's loop",
         {{"P", {S::loop(kProcWhile, "MORE", {S::call("Q"), Mark("B")})}},
          {"Q", {S::plain(kProcBreak), Mark("A")}}},
         0,
         "ABAB",
         2},
        {"until runs its body before the first test",
         {{"P", {S::loop(kProcUntil, "T", {Mark("A")})}}},
         0,
         "A"},
        {"until goes round while its condition is false",
         {{"P", {S::loop(kProcUntil, "LESS", {Mark("A")})}}},
         0,
         "AAA",
         2},
        {"a failing condition is false for if",
         {{"P", {S::ifElse("BAD", {Mark("A")}, {Mark("B")})}}},
         0,
         "B"},
        {"a failing condition is false for while",
         {{"P", {S::loop(kProcWhile, "BAD", {Mark("A")}), Mark("B")}}},
         0,
         "B"},
        {"a failing condition ends until",
         {{"P", {S::loop(kProcUntil, "BAD", {Mark("A")}), Mark("B")}}},
         0,
         "AB"},
        {"an unknown condition is false",
         {{"P", {S::ifElse("NOSUCH", {Mark("A")}, {Mark("B")})}}},
         0,
         "B"},
        {"a return in a loop of a called procedure ends only that procedure",
         {{"P", {S::call("Q"), Mark("C"), S::ret("1")}},
          {"Q", {S::loop(kProcWhile, "T", {Mark("A"), S::ret("2"), Mark("B")}), Mark("D")}}},
         1,
         "AC",
         0,
         "1"},
        {"exit gives 255 and ends the callers",
         {{"P", {S::call("Q"), Mark("A")}}, {"Q", {S::plain(kProcExit), Mark("B")}}},
         255,
         "",
         0,
         "255"},
        {"exit in a loop",
         {{"P", {S::loop(kProcWhile, "T", {S::plain(kProcExit)}), Mark("A")}}},
         255,
         "",
         0,
         "255"},
        {"an unknown statement type gives Errorlevel",
         {{"P", {S::call("Q"), S::plain(42)}}, {"Q", {S::ret("6")}}},
         6},
        {"Calc(1) calls CALC, not CALCX",
         {{"P", {S::call("Calc(1)")}}, {"CALCX", {S::ret("2")}}, {"CALC", {S::ret("1")}}},
         1},
        {"calc rest calls CALC", {{"P", {S::call("calc rest")}}, {"CALC", {S::ret("1")}}}, 1},
        {"the first of two procedures of one name",
         {{"P", {S::call("Q")}}, {"Q", {S::ret("1")}}, {"Q", {S::ret("2")}}},
         1},
    };
    for (const Case& c : cases) {
        // The constructor empties the marks and zeroes the count, which are shared by the whole
        // process; without a new module the letters of one row would run into the next. The row's
        // own count is therefore set after it.
        ProcModule module;
        module.StandardConditions();
        // The negated countdown, for until, which repeats while its condition is false. From a
        // count of 2 LESS is false, false, then true, so the body runs three times and marks AAA,
        // one round more than while makes with MORE.
        module.Condition("LESS", "!ptCount()");
        module.session->GetEnvironment().put("PTV=42");
        for (const auto& [name, statements] : c.procedures)
            module.Procedure(name, statements);
        Count() = c.count;
        EXPECT_EQ(module.Run(c.procedures.front().first), c.want) << c.what;
        EXPECT_EQ(Marks(), c.marks) << c.what;
        if (c.errorlevel != nullptr) {
            EXPECT_EQ(module.Env("Errorlevel"), c.errorlevel) << c.what;
        }
        // The levels taken must be given back however the procedure ended, by a return, by an exit
        // in a called procedure or by running off its end.
        EXPECT_EQ(module.session->GetProcCallStack()->GetLevel(), 0) << c.what;
    }
}

// The leading identifier of the call is compared without regard to case, and the first procedure
// that fits is taken. The underscore belongs to the identifier, so CALC_ does not find CALC, and a
// leading blank is not skipped.
TEST(ProcRun, FindMatchesTheWholeLeadingIdentifier) {
    ProcModule module;
    for (const char* name : {"CALCX", "CALC", "Calc_2", "calc"})
        module.Procedure(name, {});
    const PROC_CTX run(module.context.symbols, module.context.procedures, module.session.p);
    struct Find {
        const char* call;
        const char* want; // null: none
        // Used as the position in the module's whole list, counted from 0: CALCX 0, CALC 1, Calc_2
        // 2, calc 3.
        int index = 0;    // which procedure of that name
    };
    const Find finds[] = {
        {"Calc(1)", "CALC", 1}, {"calc rest", "CALC", 1},
        {"CALCX", "CALCX"},     {"calc_2 x", "Calc_2", 2},
        {"CALC_", nullptr},     {"1CALC", nullptr},
        {" CALC", nullptr},     {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Find& f : finds) {
        const Procedure* found = proc_find(run, f.call);
        const char* call = f.call != nullptr ? f.call : "(null)";
        if (f.want == nullptr) {
            EXPECT_EQ(found, nullptr) << call;
            continue;
        }
        ASSERT_NE(found, nullptr) << call;
        // The address is compared, not the name, because CALC and calc both fit Calc(1); the entry
        // at 1 has to be found, not the one at 3.
        EXPECT_EQ(found, &module.context.procedures->procedures[f.index]) << call;
    }
    EXPECT_TRUE(proc_isprocedure(&module.context, "calc(2)"));
    EXPECT_FALSE(proc_isprocedure(&module.context, "CALCY"));
    char untagged[16] = "not a context";
    EXPECT_FALSE(proc_isprocedure(untagged, "CALC"));
}

// A name that no procedure has gives -99, an unrecognised or null context gives 0. That 0 looks
// like the result of a procedure that returned 0, so the number alone does not tell a caller that
// the context was refused.
TEST(ProcRun, UnknownProcedureAndUntaggedContext) {
    ProcModule module;
    module.Procedure("P", {S::ret("1")});
    EXPECT_EQ(module.Run("NOPE"), -99);
    EXPECT_EQ(module.Run(""), -99);
    char untagged[16] = "not a context";
    EXPECT_EQ(proc_run(untagged, "P", nullptr, nullptr), 0);
    EXPECT_EQ(proc_run(nullptr, "P", nullptr, nullptr), 0);
    PROC_CTX run(module.context.symbols, module.context.procedures, module.session.p);
    EXPECT_EQ(proc_call(&module.context, run, nullptr, nullptr, nullptr), -99);
}

TEST(ProcRun, CallOfAnotherNameGivesTheDispatchersAnswer) {
    ProcModule module;
    module.Procedure("P", {S::call("NoSuchFunctionOrProcedure", "x", "y")});
    // The dispatcher is asked directly first and its answer becomes the expectation, so the test
    // holds whatever number it gives for an unknown name. The call is P's last statement, hence
    // its result is that of the run.
    const int dispatched =
        module.session->DispatchFunction(&module.context, "NoSuchFunctionOrProcedure", "x", "y");
    EXPECT_EQ(module.Run("P"), dispatched);
}

// A call puts its own arg and txt in place, and the caller's come back when it returns. The return
// texts join both values into one number, so a mix-up shows in the digits: 13 and 23 give 1323.
TEST(ProcRun, ArgAndTxtAroundNestedCalls) {
    ProcModule module;
    module.session->GetEnvironment().put("PTV=5");
    // Q reports its own values; P reports its values after Q returned.
    module.Procedure("P", {S::call("Q", "12", "22"), S::ret("$(arg)$(txt)")});
    module.Procedure("Q", {S::ret("$(arg)$(txt)")});
    module.Procedure("R", {S::call("Q", "$(PTV)", "")});
    EXPECT_EQ(module.Run("Q", "13", "23"), 1323);
    // Q returned 1222 in between; 1121 shows that P sees its own 11 and 21 again.
    EXPECT_EQ(module.Run("P", "11", "21"), 1121);
    EXPECT_EQ(module.Env("arg"), "");
    EXPECT_EQ(module.Env("txt"), "");
    // Values are expanded by the environment when they are pushed; empty ones stay empty.
    EXPECT_EQ(module.Run("R", "9", nullptr), 5);
    EXPECT_EQ(module.Run("Q", nullptr, nullptr), 0);
    // A read-only arg is left as it is.
    module.session->GetEnvironment().putReadonly("arg=77");
    // arg stays 77 although 1 was passed, while txt takes the 2, so the text is 772. This comes
    // last because a fixed arg would upset the checks above.
    EXPECT_EQ(module.Run("Q", "1", "2"), 772);
    EXPECT_EQ(module.Env("arg"), "77");
}

// A caller that substituted the argument already (a folder's name in it) hands it over as
// data: the procedure called takes it as its arg as it is, once; the calls its statements make
// expand their arguments as before.
TEST(ProcRun, AnArgumentHandedOverAsDataIsNotExpandedAgain) {
    ProcModule module;
    module.session->GetEnvironment().put("PTV=5");
    module.Procedure("Q", {S::ret("$(arg)")});
    // Q leaves its result in Errorlevel and R returns it, so the result of R tells what Q
    // received.
    module.Procedure("R", {S::call("Q", "$(PTV)", ""), S::ret("$(Errorlevel)")});
    // The flag is set anew for each run because the run takes it off the context. Left standing,
    // it would also apply to a later run with the same context.
    const auto asData = [&module](const char* name, const char* argument) {
        module.context.callFlags |= CPublicFuncVTL::kModeArgumentIsData;
        const int result = module.Run(name, argument, nullptr);
        EXPECT_EQ(module.context.callFlags & CPublicFuncVTL::kModeArgumentIsData, 0u) << name;
        return result;
    };
    EXPECT_EQ(module.Run("Q", "$(PTV)"), 5);
    // arg now holds the characters $(PTV) themselves. Q's return replaces $(arg) by that text,
    // which begins with no number, so the result is 0; a 5 would mean a second expansion.
    EXPECT_EQ(asData("Q", "$(PTV)"), 0);
    EXPECT_EQ(asData("Q", "$PTV"), 0);
    // The call R makes hands over an argument of its own: expanded.
    EXPECT_EQ(asData("R", "$(PTV)"), 5);
}

TEST(ProcRun, ExitEndsRunsThatCalledThroughFunctions) {
    ProcModule module;
    module.StandardConditions();
    // ptRun is TRUE whatever the run gave, so the condition's value does not tell P about the
    // exit; the flag on the session's call stack has to carry it.
    module.Condition("RUNQ", "ptRun(\"Q\")");
    // P runs Q as a function would (in a condition); Q exits; P's next function call sees it.
    module.Procedure("P", {S::ifElse("RUNQ", {Mark("A")}), S::call("SomeFunction"), Mark("B")});
    module.Procedure("Q", {S::plain(kProcExit), Mark("C")});
    // Q's exit raises the flag, the condition is still TRUE and A is marked, then the call of
    // SomeFunction ends P with 255 before B.
    EXPECT_EQ(module.Run("P"), 255);
    EXPECT_EQ(Marks(), "A");
    EXPECT_EQ(module.Env("Errorlevel"), "255");
    PROC_CALLSTACK& stack = *module.session->GetProcCallStack();
    EXPECT_EQ(stack.GetExitFlag(), 1);
    EXPECT_EQ(stack.GetLevel(), 0);

    // The next outermost run starts with the flag cleared ...
    module.Procedure("R", {S::ret("8")});
    EXPECT_EQ(module.Run("R"), 8);
    EXPECT_EQ(stack.GetExitFlag(), 0);
    // ... a run nested in a level with a pending exit runs nothing.
    {
        // Takes a level by hand, so that the run below counts as nested and leaves the flag alone;
        // as an outermost run it would clear the flag and return 8.
        const PROC_CALLGUARD guard(stack);
        stack.Exit();
        EXPECT_EQ(module.Run("R"), 255);
        EXPECT_EQ(stack.GetLevel(), 1);
    }
    EXPECT_EQ(module.Run("R"), 8);
}

// P has no end of its own, so the limit alone stops it. Reaching it acts like an exit: the run
// gives 255 and the callers end without marking B.
TEST(ProcRun, RecursionStopsAtTheLimitOfProceduresInProgress) {
    struct Recursion {
        const char* what;
        const char* conditionOfP; // null: P calls itself with a call statement
    };
    const Recursion cases[] = {
        {"call statement", nullptr},
        {"runs through a function", "ptRun(\"P\")"},
    };
    for (const Recursion& c : cases) {
        ProcModule module;
        module.StandardConditions();
        if (c.conditionOfP == nullptr) {
            module.Procedure("P", {Mark("A"), S::call("P"), Mark("B")});
        } else {
            module.Condition("SELF", c.conditionOfP);
            // The exit is raised inside a condition that ptRun still reports as TRUE. The call of
            // Fn is where each P on the way out notices it; without that call B would be marked.
            module.Procedure("P", {Mark("A"), S::ifElse("SELF", {}), S::call("Fn"), Mark("B")});
        }
        // Counted beforehand, as the log may already hold such lines. The refusal must add one
        // line, not one for each procedure that ends because of it.
        const int before = testsupport::LinesWithCode("errlog.err", 5155);
        EXPECT_EQ(module.Run("P", "a"), 255) << c.what;
        // A is marked before the nested call, so the number of letters is the number of procedures
        // that got to run.
        EXPECT_EQ(Marks(), std::string(PROC_CALLSTACK::kMaxProcedures, 'A')) << c.what;
        EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 5155), before + 1) << c.what;
        EXPECT_EQ(module.Env("Errorlevel"), "255") << c.what;
        EXPECT_EQ(module.Env("arg"), "") << c.what;
        EXPECT_EQ(module.session->GetProcCallStack()->GetLevel(), 0) << c.what;
        // Every procedure was given back: a new run may go as deep again.
        Marks().clear();
        EXPECT_EQ(module.Run("P"), 255) << c.what;
        EXPECT_EQ(Marks().size(), static_cast<std::size_t>(PROC_CALLSTACK::kMaxProcedures))
            << c.what;
    }
}

// The text is expanded and its leading number goes to Errorlevel and is returned. A text without a
// number counts as 0, while a null text changes nothing and gives the Errorlevel found.
TEST(ProcRun, SetReturnValueAndErrorlevel) {
    ProcModule module;
    module.session->GetEnvironment().put("PTV= 31");
    struct Value {
        const char* text; // null: nothing happens
        int want;
    };
    const Value values[] = {
        {"5", 5},
        {"", 0},
        {nullptr, 0},
        {"  -3x", -3},
        {"$(PTV)", 31},
        {"@(gone)4", 4},
        {"$(UNSET_VARIABLE)", 0},
        {"abc", 0},
        // A value beyond the int range is held at its end, not wrapped to its low bits.
        {"4294967297", INT_MAX},
        {"$(BIG)", INT_MAX},
    };
    // This is 2 to the power of 32: cut to its low 32 bits it would be 0, and 4294967297 would be
    // 1, so INT_MAX tells a held value from a wrapped one.
    module.session->GetEnvironment().put("BIG=4294967296");
    for (const Value& v : values) {
        // Emptied for each value, so that the null row reads 0 and not the number left by the row
        // before.
        module.session->GetEnvironment().put("Errorlevel=");
        EXPECT_EQ(proc_setreturnvalue(&module.context, v.text), v.want)
            << (v.text ? v.text : "(null)");
        EXPECT_EQ(proc_geterrorlevel(&module.context), v.want) << (v.text ? v.text : "(null)");
    }
    module.session->GetEnvironment().put("Errorlevel=17");
    EXPECT_EQ(proc_setreturnvalue(&module.context, nullptr), 17);
    EXPECT_EQ(module.Env("Errorlevel"), "17");
    // A read-only Errorlevel refuses the value and is what the procedure returns.
    module.session->GetEnvironment().putReadonly("Errorlevel=18");
    EXPECT_EQ(proc_setreturnvalue(&module.context, "5"), 18);
    module.Procedure("P", {S::ret("6")});
    EXPECT_EQ(module.Run("P"), 18);
}

} // namespace

namespace {

// The same two procedures run under three settings. 300 is 44 plus 256, and the level lines are
// expected with 300 but not with 44.
TEST(ProcRun, TraceLinesFollowTheTestMask) {
    using namespace proctest;
    struct Mask {
        const char* setting;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Mask masks[] = {
        {"_QEL_TEST_=0", {}, {"if( TRUE ) -> TRUE", "return(7);", "level=+0"}},
        {"_QEL_TEST_=44",
         {"(0(1):no DB)      if( TRUE ) -> TRUE", "(0(1):no DB)      ende if",
          "(0(1):no DB)      while( TRUE )", "(0(1):no DB)      // while( TRUE ) -> TRUE",
          "(0(1):no DB)      break", "(0(1):no DB)      ende of while",
          "(0(1):no DB)      until( TRUE )", "(0(1):no DB)      continue",
          "(0(1):no DB)      ende of until", "(no DB)      return(7);", "(no DB)      exit(255);"},
         {"level=+0"}},
        {"_QEL_TEST_=300",
         {"if( TRUE ) -> TRUE", "level=+0,exit=0", "Exit() called! level= 1,exit=0",
          "level=-0,exit=1"},
         {}},
    };
    for (const Mask& m : masks) {
        // Lines written under the previous mask would otherwise still be found and make the absent
        // texts fail.
        std::remove("errlog.err");
        ProcModule module;
        module.StandardConditions();
        module.session->GetEnvironment().exec(m.setting);
        // Both loops have the constant condition T and end in their first round: the while through
        // its break, the until because continue goes on to the test, which is TRUE.
        module.Procedure("P", {S::ifElse("T", {}), S::loop(kProcWhile, "T", {S::plain(kProcBreak)}),
                               S::loop(kProcUntil, "T", {S::plain(kProcContinue)}), S::ret("7")});
        module.Procedure("Q", {S::plain(kProcExit)});
        EXPECT_EQ(module.Run("P"), 7);
        EXPECT_EQ(module.Run("Q"), 255);
        const std::string log = testsupport::ReadFile("errlog.err");
        for (const std::string& line : m.present)
            EXPECT_NE(log.find(line), std::string::npos) << m.setting << ": " << line;
        for (const std::string& line : m.absent)
            EXPECT_EQ(log.find(line), std::string::npos) << m.setting << ": " << line;
    }
}

} // namespace

namespace {

// A module as the loader fills it: LOOP runs "while (MORE) call STEP", STEP returns 1, and MORE
// (in the companion file) counts down.
TEST(ProcRun, LoadedModuleRuns) {
    using namespace proctest;
    using testsupport::DbqWriter;
    namespace x = testsupport::dbqexpr;
    DbqWriter()
        .Header()
        .Procedure("LOOP")
        .While("MORE")
        .Call("STEP")
        .EndList()
        .Procedure("STEP")
        .Return("1")
        .EndList()
        .End()
        .Save("loop.dbq");
    // The condition goes into a file of the same base name, while the load below names just
    // loop.dbq; a loop that goes round shows that both were read.
    DbqWriter().Header().Group("G").Entry("MORE", x::Call("ptCount", {})).End().Save("loop.coq");
    ProcModule module;
    ASSERT_EQ(DbqModuleLoad(&module.context, "loop.dbq"), 0);
    // Five TRUE answers take the count from 5 to 0; the next test finds 0, answers FALSE and still
    // counts down, which leaves -1.
    Count() = 5;
    EXPECT_EQ(module.Run("loop"), 1);
    EXPECT_EQ(Count(), -1); // tested six times
    EXPECT_EQ(module.Env("Errorlevel"), "1");
    // At 0 the first test of MORE is already FALSE, so STEP is not called and nothing replaces the
    // Errorlevel put below.
    Count() = 0;
    module.session->GetEnvironment().put("Errorlevel=4");
    EXPECT_EQ(module.Run("LOOP"), 4); // no round: the Errorlevel it found
}

} // namespace
