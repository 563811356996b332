// The interactive single step: the switch, the questions before and after each statement with
// the answers Trace, Go, Env and others, the rendered statements, and the length limits of the
// shown texts. The switch is process-wide: every test leaves it off.
#include "proc_module.h"

#include "script/qelenv.h"
#include "support/recording_editor.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"
#include "types/proc_single_step.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace proctest;
using testsupport::ScriptedClient;

// Puts a scripted client and a recording editor behind the session, so that the questions are
// answered from a script. A test switches the trace on itself, after this set-up has switched it
// off.
class SingleStep : public testing::Test {
protected:
    SingleStep() : client(ScriptedClient::Create()) {
        module.StandardConditions();
        module.session->SetUserInteraction(client.p);
        // The answer Env starts the program named by this variable.
        module.session->GetEnvironment().put(("VANTREL_EDITOR=" + editor.Program()).c_str());
        proc_trace_switch("off");
    }
    // Runs after a failed ASSERT too, so a trace left on does not put questions into later tests.
    ~SingleStep() override { proc_trace_switch("off"); }

    // The shown texts in the order they were asked; argument 3 of a question is its text, 0 to 2
    // are the buttons.
    std::vector<std::string> Questions() const {
        std::vector<std::string> questions;
        for (const ScriptedClient::Call& call : client->CallsOf("AskQuestion"))
            questions.push_back(call.args[3]);
        return questions;
    }

    ProcModule module;
    CComPtr<ScriptedClient> client;
    testsupport::RecordingEditor editor{std::filesystem::current_path().string()};
};

TEST(ProcTraceSwitch, OnOffToggleAndOtherTexts) {
    struct Step {
        const char* text;
        int want;
    };
    proc_trace_switch("off");
    // The rows form a chain: an empty, blank or null text toggles what the row before left, so
    // they cannot be reordered freely. The texts x and of leave the trace on. The last row has to
    // switch it off, because this test has no fixture to do so.
    const Step steps[] = {
        {"on", 1}, {"off", 0},       {"", 1},       {"", 0},    {"  ON", 1},  {"x", 1},
        {"of", 1}, {"\tOff now", 0}, {"oNward", 1}, {"   ", 0}, {nullptr, 1}, {"OFF", 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(proc_trace_switch(s.text), s.want) << (s.text ? s.text : "(null)");
        EXPECT_EQ(proc_single_step_on(), s.want == 1);
    }
}

TEST_F(SingleStep, TraceStepsThroughEveryStatementAndProcedure) {
    module.Procedure("P", {S::ifElse("T", {S::ret("3")})});
    proc_trace_switch("on");
    EXPECT_EQ(module.Run("P"), 3);
    const std::vector<std::string> want = {
        "procedure P",
        "(?"
        "?)\ndbq:test.dbq\nif (  TRUE  ) -> true",
        "(?"
        "?)\nreturn ( 3 );",
        "(?"
        "?)\ndbq:test.dbq\nif (  TRUE  ) -> true",
        "endproc /* P */",
    };
    EXPECT_EQ(Questions(), want);
    const std::vector<ScriptedClient::Call> calls = client->CallsOf("AskQuestion");
    ASSERT_FALSE(calls.empty());
    // A button's position is the number that answers for it: 0 is Trace, 1 Go, 2 Env.
    EXPECT_EQ(calls[0].args[0], "Trace");
    EXPECT_EQ(calls[0].args[1], "Go");
    EXPECT_EQ(calls[0].args[2], "Env");
    EXPECT_EQ(calls[0].args[4], module.session->GetProductInfo(0));
    EXPECT_TRUE(proc_single_step_on());
}

TEST_F(SingleStep, GoSwitchesTheTraceOff) {
    module.Procedure("P", {Mark("A"), Mark("B"), S::ret("2")});
    proc_trace_switch("on");
    // Answers are used in order: 0 passes the question about the procedure, 1 answers the one
    // about the first mark.
    client->ScriptNumber("AskQuestion", 0);
    client->ScriptNumber("AskQuestion", 1);
    EXPECT_EQ(module.Run("P"), 2);
    // The shown if evaluated its condition once more; after Go nothing is shown.
    EXPECT_EQ(Marks(), "AAB");
    EXPECT_EQ(Questions().size(), 2u);
    EXPECT_FALSE(proc_single_step_on());
}

TEST_F(SingleStep, EnvAsksAgainAndOtherAnswersComplainAndGoOn) {
    module.Procedure("P", {S::ret("2")});
    proc_trace_switch("on");
    client->ScriptNumber("AskQuestion", 2); // Env, then the same question again
    client->ScriptNumber("AskQuestion", 0);
    client->ScriptNumber("AskQuestion", 7); // neither: a complaint, and on
    EXPECT_EQ(module.Run("P"), 2);
    const std::vector<std::string> want = {"procedure P", "procedure P",
                                           "(?"
                                           "?)\nreturn ( 2 );",
                                           "endproc /* P */"};
    EXPECT_EQ(Questions(), want);
    // The last question had no scripted answer: the client left the server's "no answer".
    const std::vector<ScriptedClient::Call> boxes = client->CallsOf("MessageBox");
    // One for the 7 given to the return, one for the unanswered end of the procedure.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].args[0], "Invalid return from ask.");
    EXPECT_EQ(boxes[1].args[0], "Invalid return from ask.");
    EXPECT_TRUE(proc_single_step_on());
    // Env wrote the environment and opened it in the editor.
    EXPECT_NE(testsupport::ReadFile("syspar.h0").find("# internal Environment"), std::string::npos);
    EXPECT_EQ(editor.Arguments(1), std::vector<std::string>{"syspar.h0"});
}

// Rendering runs no statement and asks nothing, but it evaluates a condition to show its truth
// value, so a condition with side effects has them here too.
TEST_F(SingleStep, RenderedStatements) {
    module.Procedure("Q", {});
    // The condition is shown with a blank in front and cut after 100 characters: that blank, the 8
    // up to the opening quote, and 91 of the 120 x.
    module.Condition("LONGCOND", "ptMark(\"" + std::string(120, 'x') + "\")");
    const std::string text25(25, 't');
    const std::string arg90(90, 'a');
    // With 60, 90 and 25 characters the name, argument and text exceed their limits of 50, 80 and
    // 20, so each part ends in dots.
    const std::string call60 = "F" + std::string(59, 'c');
    struct Render {
        S statement;
        std::string want;
    };
    const std::vector<Render> renders = {
        {S::call("Q", "a1", "t1"), "dbq:test.dbq\nQ ( a1 )t1; /* Procedure */"},
        {S::call("Fn(2)"), "dbq:test.dbq\nFn(2) (  );"},
        {S::call(call60, arg90, text25), "dbq:test.dbq\n" + call60.substr(0, 50) + "... ( " +
                                             arg90.substr(0, 80) + "... )" + text25.substr(0, 20) +
                                             "...;"},
        {S::block({}), "{"},
        {S::ifElse("F", {}), "dbq:test.dbq\nif (  FALSE  ) -> false"},
        {S::loop(kProcWhile, "T", {}), "dbq:test.dbq\nwhile (  TRUE  ) -> true"},
        {S::loop(kProcUntil, "NOSUCH", {}), "dbq:test.dbq\nuntil ( (unknown) ) -> false"},
        {S::loop(kProcUntil, "LONGCOND", {}),
         "dbq:test.dbq\nuntil (  ptMark(\"" + std::string(91, 'x') + "... ) -> true"},
        {S::ret(), "return;"},
        {S::ret("#(x) 5"), "return ( #(x) 5 );"},
        {S::plain(kProcExit), "exit;"},
        {S::plain(kProcContinue), "continue;"},
        {S::plain(kProcBreak), "break;"},
        {S::plain(42), "???"},
    };
    const PROC_CTX run(module.context.symbols, module.context.procedures, module.session.p);
    for (const Render& r : renders)
        EXPECT_EQ(proc_render_statement(&module.context, run, r.statement), r.want) << r.want;
}

TEST_F(SingleStep, ShownTextsAreCutToTheirLimits) {
    const PROC_CTX run(module.context.symbols, module.context.procedures, module.session.p);
    module.context.setModuleName(std::string(9000, 'm').c_str());
    const std::string rendered = proc_render_statement(&module.context, run, S::call("Fn"));
    // A cut text has one character less than the limit.
    EXPECT_EQ(rendered.size(), kStatementTextLimit - 1);
    EXPECT_EQ(rendered.substr(0, 8), "dbq:mmmm");

    const std::string name(3000, 'N');
    client->ScriptNumber("AskQuestion", 0);
    // The switch is off here and the question still comes: proc_single_step does not depend on it,
    // so a caller that wants the switch obeyed has to ask proc_single_step_on first.
    proc_single_step(&module.context, run, "%s %s", "procedure", name.c_str());
    const std::vector<std::string> questions = Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], ("procedure " + name).substr(0, kPromptTextLimit - 1));
}

} // namespace
