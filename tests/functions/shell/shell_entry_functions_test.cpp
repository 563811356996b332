// The four entry functions: ___ShellnoSubst, ___xExecute, ___Execute and ___Shell with its prompt.
#include "shell_test_support.h"

#include "base/heap_text.h"
#include "base/product_identity.h"
#include "functions/framework/public_func_list.h"
#include "functions/shell/shell_entry_functions.h"
#include "functions/shell/shell_notfound.h"
#include "script/subst_func.h"
#include "session/application_role.h"
#include "support/folder_double.h"
#include "support/record_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using shelltest::LogMessages;
using shelltest::ShellTest;
using testsupport::Reply;

// "#RECPROBE": the FILE_TYPE field of the context's record, "none" without one. (The list's
// last function takes every "#(...)" call that the functions before it decline.)
class RecordProbe : public SubstFunc {
public:
    using SubstFunc::SubstFunc;
    // Compares text, which starts behind the "#", with the name as a prefix. consumed reports the
    // characters taken: 0 when it declines, 8 when it answers, since sizeof also counts the
    // terminating zero.
    SubstResult Substitute(void* context, const char* text, int* consumed) override {
        static constexpr char kCall[] = "RECPROBE";
        if (consumed != nullptr)
            *consumed = 0;
        if (std::strncmp(text, kCall, sizeof kCall - 1) != 0)
            return SubstResult::declined();
        if (consumed != nullptr)
            *consumed = sizeof kCall - 1;
        VTL_DB_WD* wd = as_vtl_db_wd(context);
        char* value = wd != nullptr ? wd->getFieldValueAt(wd->getFieldNo("FILE_TYPE")) : nullptr;
        // The text is copied into a std::string first, because str_free() releases the buffer that
        // value points to.
        const std::string result = value != nullptr ? value : "none";
        str_free(&value);
        return SubstResult::replaced(result);
    }
    const char* name() const override { return "RecordProbe"; }
};

// "cd(folder)": changes the current directory.
class ChangeDirectory : public CShellFunc {
public:
    explicit ChangeDirectory(CShellFuncList* list) : CShellFunc(list, "cd", true) {}
    int Execute(const char* command) override {
        std::optional<std::string> folder;
        GetArguments(command, folder);
        return folder && chdir(folder->c_str()) == 0 ? 0 : -1;
    }
};

class ShellEntryTest : public ShellTest {
protected:
    // ___One answers 1, which no refused line and no missing program gives in these tests, so a
    // result of 1 shows that it ran.
    ShellEntryTest() { AddFunction("___One", 1); }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> defaults;
        for (const auto& call : m_client->CallsOf("StringPromptX"))
            defaults.push_back(call.args.back());
        return defaults;
    }
};

TEST_F(ShellEntryTest, BlankLinesAreRefused) {
    m_session->GetEnvironment().put("EMPTY=");
    struct Case {
        const char* function;
        const char* argument;
        int want;
        const char* line3510; // "" for none
    };
    // A line that is blank as passed and one that turns blank by substitution are told apart.
    // ___Execute refuses "  " itself with -2 and no log line, whereas "$(EMPTY) " is not blank
    // yet, goes on to ___xExecute and comes back as -1 with that function's message.
    const Case kCases[] = {
        {"___ShellnoSubst", "  ", -2, ""},
        {"___ShellnoSubst", "", -2, ""},
        {"___ShellnoSubst", nullptr, -1, ""}, // refused by the call path
        {"___xExecute", " \t", -1, ""},
        {"___xExecute", "$(EMPTY)", -1, "___xExecute: Argument is empty"},
        {"___Execute", "  ", -2, ""},
        {"___Execute", "$(EMPTY) ", -1, "___xExecute: Argument is empty"},
    };
    for (const Case& c : kCases) {
        // The log grows from call to call, so each row starts without the lines of the row before.
        std::remove("errlog.err");
        EXPECT_EQ(Call(c.function, c.argument), c.want) << c.function << " " << c.argument;
        const std::vector<std::string> lines = LogMessages(3510);
        EXPECT_EQ(lines.empty() ? "" : lines[0], c.line3510) << c.function << " " << c.argument;
    }
    EXPECT_EQ(m_trace, "");
}

TEST_F(ShellEntryTest, ShellnoSubstRunsTheLineAsItStandsAndKeepsTheDirectory) {
    ShellFuncs().Add(std::make_unique<ChangeDirectory>(&ShellFuncs()));
    std::filesystem::create_directory("sub");
    const auto before = std::filesystem::current_path();
    m_session->GetEnvironment().put("VAR=value");
    // The result is that of the last command, 1 from ___One and not 0 from cd. $(VAR) reaches the
    // function as typed although VAR has a value.
    EXPECT_EQ(Call("___ShellnoSubst", "cd(sub); ___One $(VAR)"), 1);
    EXPECT_EQ(m_trace, "___One($(VAR)|-)");
    EXPECT_EQ(std::filesystem::current_path(), before);
    // Run alone, cd answers 0, so the directory did change during the call. The next check
    // therefore shows that it was put back, not that cd failed.
    EXPECT_EQ(Call("___ShellnoSubst", "cd(sub)"), 0);
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(ShellEntryTest, XExecuteSubstitutesAndDropsItsText) {
    m_session->GetEnvironment().put("VAR=value");
    // The third argument would show behind the "|" of the trace; the "-" there means that ___One
    // got a null text.
    EXPECT_EQ(Call("___xExecute", "___One $(VAR)", "the caller's text"), 1);
    EXPECT_EQ(m_trace, "___One(value|-)");
}

// ___Execute runs the line for a context without the caller's record, folder and selection.
TEST_F(ShellEntryTest, ExecuteFindsNoRecordFields) {
    std::unique_ptr<SubstFunc> probe =
        std::make_unique<RecordProbe>(&m_session->GetSubstFuncListNormal());
    ASSERT_EQ(m_session->GetSubstFuncListNormal().add(probe), 0);
    testsupport::FolderDouble folder("Documents", "QEL.DOC", true);
    testsupport::RecordDouble record(folder, "DWG", "QEL.DOC");
    m_context.setIRecordBuffer(&record);
    shelltest::TraceFunc& probeFunc = AddFunction("___Probe", 3);
    struct Case {
        const char* function;
        const char* trace;
        bool record;
    };
    // Each row is checked in two ways: the trace shows what the substitution found in its context,
    // "DWG" or "none", and sawRecord shows what the called function itself was given.
    const Case kCases[] = {
        {"___xExecute", "___Probe(DWG|-)", true},
        {"___Execute", "___Probe(none|-)", false},
        {"___Shell", "___Probe(DWG|-)", true},
    };
    for (const Case& c : kCases) {
        m_trace.clear();
        EXPECT_EQ(Call(c.function, "___Probe #RECPROBE"), 3) << c.function;
        EXPECT_EQ(m_trace, c.trace) << c.function;
        EXPECT_EQ(probeFunc.sawRecord, c.record) << c.function;
    }
    // The caller's own context keeps its record.
    EXPECT_EQ(m_context.getIRecordBuffer(), &record);
    m_context.init(); // before the record goes
}

TEST_F(ShellEntryTest, ShellRunsTheAnswerOfItsPrompt) {
    // The blanks around the answer do not reach ___One, whose argument is just "x", yet the answer
    // is kept with them as the next default.
    m_client->ScriptText("StringPromptX", "  ___One x  ");
    EXPECT_EQ(Call("___Shell", nullptr), 1);
    EXPECT_EQ(m_trace, "___One(x|-)");
    const auto prompt = m_client->CallsOf("StringPromptX").at(0).args;
    EXPECT_EQ(prompt.at(0), "___Shell");
    EXPECT_EQ(prompt.at(1), m_session->GetProductInfo(0));
    // The answer is the next default.
    m_client->ScriptText("StringPromptX", "___One y");
    EXPECT_EQ(Call("___Shell", ""), 1);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"", "  ___One x  "}));
}

TEST_F(ShellEntryTest, ABlankAnswerRunsTheCommandWindowProgram) {
    // A blank answer differs from a failed prompt: "cmd.exe" takes its place and is tried, which
    // gives 2 because no such program is found.
    m_client->ScriptText("StringPromptX", "   ");
    EXPECT_EQ(Call("___Shell", "  "), 2);
    EXPECT_EQ(Messages(), std::vector<std::string>{"cmd.exe: Befehl oder Datei nicht gefunden !"});
    EXPECT_EQ(ShellCommandNotFound, 1);
    // This call is made for its default text, which is the program name and not the blank answer.
    // The failing prompt keeps it from starting anything.
    m_client->Script("StringPromptX", Reply(E_FAIL));
    Call("___Shell", nullptr);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"", "cmd.exe"}));
}

TEST_F(ShellEntryTest, AFailingPromptRunsNothing) {
    m_client->Script("StringPromptX", Reply(E_FAIL));
    EXPECT_EQ(Call("___Shell", nullptr), -1);
    EXPECT_EQ(LogMessages(3550), std::vector<std::string>{"___Shell: Argument is empty"});
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(m_trace, "");
}

TEST_F(ShellEntryTest, AnAnswerLongerThanTheBufferIsCut) {
    m_client->ScriptText("StringPromptX", "___One " + std::string(3000, 'x'));
    EXPECT_EQ(Call("___Shell", nullptr), 1);
    // "___One " takes 7 characters of the buffer and the terminating zero one more, so
    // kLineBufferSize - 8 of the 3000 x remain.
    EXPECT_EQ(m_trace, "___One(" + std::string(CShell_PubFunc::kLineBufferSize - 8, 'x') + "|-)");
}

// Unattended, a blank line opens no interpreter: "cmd.exe" is not there, and the message is a
// log line.
TEST_F(ShellEntryTest, TheJobServerRunsTheCommandWindowProgramAndLogsItsAbsence) {
    // The role is initialized from the command line held in the start options, so these must be
    // set before Init() reads them.
    m_session->SetStartOptions("\"vantrel\" -jobserver");
    m_session->InitStartupEnvironment();
    m_session->GetApplicationRole()->Init(m_session->GetStartOptions().GetCommandLine());
    m_session->GetApplicationRole()->SetJobServerRunning(true);
    EXPECT_EQ(Call("___Shell", nullptr), 2);
    EXPECT_TRUE(m_client->CallsOf("StringPromptX").empty());
    EXPECT_TRUE(Messages().empty());
    const std::vector<std::string> lines = LogMessages(10010);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "cmd.exe: Befehl oder Datei nicht gefunden !");
}

TEST_F(ShellEntryTest, TheVtlfuncMarkerIsDropped) {
    struct Case {
        const char* argument;
        int want;
        const char* trace;
        const char* line3550; // "" for none
    };
    // The marker counts only at the start of the line, in upper or lower case and after blanks,
    // and ends at the first ")". "vtlfunc(a)b) ___One" thus leaves "b) ___One", which answers 2.
    // Without a ")", or with just blanks behind it, nothing is left to run, hence -1.
    const Case kCases[] = {
        {"  VtlFunc(menu;item) ___One z", 1, "___One(z|-)", ""},
        {"vtlfunc(a)b) ___One", 2, "", ""}, // "b)" names no function and no program
        {"vtlfunc(abc", -1, "", "___Shell: Argument is empty ( behind vtlfunc())"},
        {"VTLFUNC()  ", -1, "", "___Shell: Argument is empty ( behind vtlfunc())"},
        {"___One vtlfunc(x)", 1, "___One(vtlfunc(x)|-)", ""},
    };
    for (const Case& c : kCases) {
        std::remove("errlog.err");
        m_trace.clear();
        EXPECT_EQ(Call("___Shell", c.argument), c.want) << c.argument;
        EXPECT_EQ(m_trace, c.trace) << c.argument;
        const std::vector<std::string> lines = LogMessages(3550);
        EXPECT_EQ(lines.empty() ? "" : lines[0], c.line3550) << c.argument;
    }
}

TEST_F(ShellEntryTest, TheDebugWordTracesTheLinesOfShell) {
    // The mask belongs to a singleton that outlives this test; the destructor of ShellTest sets it
    // back to 0.
    CProductIdentity::GetInstance()->SetDebugMaskForTest(0x20);
    EXPECT_EQ(Call("___Shell", "___One a;___One b"), 1);
    EXPECT_EQ(LogMessages(10001), (std::vector<std::string>{"vtl_sh_call()[0]:'___One a'",
                                                            "vtl_sh_call()[0]:'___One b'"}));
    EXPECT_EQ(LogMessages(10002), (std::vector<std::string>{"vtl_sh_call()[0]:'___One a' -> 1",
                                                            "vtl_sh_call()[0]:'___One b' -> 1"}));
}

// A line held by a variable is a value of the line it is taken into: one word, which calls
// nothing of itself (here no program of that name is found), so it cannot call itself either.
TEST_F(ShellEntryTest, ALineHeldByAVariableIsOneWordOfTheLine) {
    // The value names its own variable. It is taken in once and not expanded again, so the inner
    // $(AGAIN) starts no second round and the call ends with 2.
    m_session->GetEnvironment().put("AGAIN=___Shell $(AGAIN)");
    EXPECT_EQ(Call("___Shell", "$(AGAIN)"), 2);
    EXPECT_EQ(LogMessages(5154).size(), 0u);
    EXPECT_EQ(m_session->GetCallDepth(), 0);
}

TEST_F(ShellEntryTest, AFunctionItHandsOnToIsMissing) {
    // The functions look for the next one in the table they were created with: the session's
    // built-in table has ___xExecute, this one does not.
    CPublicFuncList table(m_session.p);
    table.add(new CShell_PubFunc(&table, "___Shell", 0));
    table.add(new CExecute_PubFunc(&table, "___Execute", 0x2000));
    // Under the name ___xExecute this function would be found by the two above. The changed name
    // keeps it callable while theirs stays missing. Its message still says ___xExecute, so that
    // text does not follow the registered name.
    table.add(new CXExecute_PubFunc(&table, "___xExecute2", 0x2000));
    struct Case {
        const char* function;
        int want;
        const char* line;
    };
    const Case kCases[] = {
        {"___Shell", -2, "___Shell: internal Error ___xExecute not found "},
        {"___Execute", -2, "___Execute: internal Error ___xExecute not found "},
        {"___xExecute2", -1, "___xExecute: internal Error ___ShellnoSubst not found "},
    };
    for (const Case& c : kCases) {
        std::remove("errlog.err");
        EXPECT_EQ(table.Call(&m_context, c.function, "___One", nullptr), c.want) << c.function;
        EXPECT_EQ(LogMessages(3510), std::vector<std::string>{c.line}) << c.function;
    }
    EXPECT_EQ(m_trace, "");
}

} // namespace
