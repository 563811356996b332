// Shell lines run through ___ShellnoSubst: shell commands, functions of the session and outside
// programs, one after the other.
#include "shell_test_support.h"

#include "base/product_identity.h"
#include "functions/framework/public_func_list.h"
#include "functions/shell/shell_notfound.h"
#include "platform/com/error_info.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using shelltest::LogMessages;
using shelltest::ShellTest;

class VtlShCallTest : public ShellTest {
protected:
    VtlShCallTest() {
        AddFunction("___One", 1);
        AddFunction("___Two", 2);
        AddFunction("Plain", 5); // no three underscores: found through the object model too
        AddCommand("set", false, 30);
        AddCommand("tcmd", true, 31);
    }
};

TEST_F(VtlShCallTest, RunsEachCommandAndGivesTheLastResult) {
    struct Case {
        const char* line;
        int want;
        const char* trace;   // what ran, in order
        const char* message; // the client's message box ("" for none)
    };
    const Case kCases[] = {
        {"___One a; ___Two b", 2, "___One(a|-)___Two(b|-)", ""},
        {"___One(a;b)", 1, "___One(a;b|-)", ""},
        {" ; ;  ;", 1, "", ""},
        {"set x=1", 30, "set[set x=1]", ""},
        {"SET x=1;TCmd (y)", 31, "set[SET x=1]tcmd[TCmd (y)]", ""},
        // A parenthesis command written with a blank is no shell command: here it names no
        // function and no program either.
        {"tcmd y", 2, "", "tcmd y: Befehl oder Datei nicht gefunden !"},
        {"___one(arg) further text", 1, "___One(arg| further text)", ""},
        {"plain x y ", 5, "Plain(x y |-)", ""},
        {"___Two", 2, "___Two(-|-)", ""},
        {"___One(unclosed", 1, "___One(unclosed|-)", ""},
        // A failing command does not stop the next one.
        {"no-such-program-anywhere;___One", 1, "___One(-|-)",
         "no-such-program-anywhere: Befehl oder Datei nicht gefunden !"},
    };
    for (const Case& c : kCases) {
        m_trace.clear();
        m_client->ClearCalls();
        EXPECT_EQ(Call("___ShellnoSubst", c.line), c.want) << c.line;
        EXPECT_EQ(m_trace, c.trace) << c.line;
        const std::vector<std::string> messages = Messages();
        EXPECT_EQ(messages.empty() ? "" : messages[0], c.message) << c.line;
    }
}

TEST_F(VtlShCallTest, AnUnknownCommandIsAMissingProgram) {
    EXPECT_EQ(Call("___ShellnoSubst", "  no-such-program-anywhere with \"some args\" "), 2);
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "no-such-program-anywhere with \"some args\" : Befehl oder Datei "
                              "nicht gefunden !"});
    EXPECT_EQ(ShellCommandNotFound, 1);
    EXPECT_EQ(m_session->GetEnvString("Errorlevel"), "2");
}

TEST_F(VtlShCallTest, ALongCommandWordIsCutTo127Characters) {
    const std::string name = "___" + std::string(124, 'x'); // 127 characters
    AddFunction(name.c_str(), 4);
    const std::string line = name + "yz arg";
    EXPECT_EQ(Call("___ShellnoSubst", line.c_str()), 4);
    EXPECT_EQ(m_trace, name + "(arg|-)");
    EXPECT_EQ(LogMessages(3559),
              std::vector<std::string>{"CommandWord too long (129)! truncted to (127)"});
    m_trace.clear();
    EXPECT_EQ(Call("___ShellnoSubst", (name + " a").c_str()), 4);
    EXPECT_EQ(LogMessages(3559).size(), 1u);
}

TEST_F(VtlShCallTest, ThousandsOfCommandsAndDeepNestingRunWithoutRecursion) {
    std::string line;
    for (int i = 0; i < 5000; ++i)
        line += "set x;";
    line += "___Two";
    EXPECT_EQ(Call("___ShellnoSubst", line.c_str()), 2);
    EXPECT_EQ(m_trace.size(), 5000 * std::string("set[set x]").size() + 11);

    m_trace.clear();
    const std::string group = std::string(100000, '(') + std::string(100000, ')');
    EXPECT_EQ(Call("___ShellnoSubst", ("___One(" + group + ";x)").c_str()), 1);
    EXPECT_EQ(m_trace, "___One(" + group + ";x|-)");
}

TEST_F(VtlShCallTest, TheDebugWordTracesEveryCommand) {
    CProductIdentity::GetInstance()->SetDebugMaskForTest(1);
    EXPECT_EQ(Call("___ShellnoSubst", "___One(a) b; set y"), 30);
    EXPECT_EQ(LogMessages(10001), (std::vector<std::string>{"vtl_sh_call()[0]:'___One(a) b'",
                                                            "vtl_sh_call()[0]:'set y'"}));
    EXPECT_EQ(LogMessages(10002), (std::vector<std::string>{"vtl_sh_call()[0]:'___One(a) b' -> 1",
                                                            "vtl_sh_call()[0]:'set y' -> 30"}));
    CProductIdentity::GetInstance()->SetDebugMaskForTest(0);
    Call("___ShellnoSubst", "set z");
    EXPECT_EQ(LogMessages(10001).size(), 2u);
}

// A function that has a database failure reported, on its own thread or on another one that it
// waits for, and answers 3, an ordinary failure.
class ReportingFunc : public CPublicFuncVTL {
public:
    ReportingFunc(CPublicFuncList* list, const char* name, bool ownThread)
        : CPublicFuncVTL(list, name, 0), m_ownThread(ownThread) {}
    int Execute(VTL_DB_WD* context, const char*, const char*) override {
        ISession* session = as_vtl_db_wd(context)->getCU();
        const auto report = [session] {
            SetErrorInfo(0, platform::com::ErrorInfoOf(u"disk I/O error"));
            session->ReportErrorInfo(2021);
        };
        if (m_ownThread)
            report();
        else
            std::thread(report).join();
        return 3;
    }

private:
    bool m_ownThread;
};

// A command that fails while the database fails for it ends the line with its answer; one that
// fails for an ordinary reason goes on, also when another thread of the session meanwhile
// reports a database failure (a reader of another selection, say).
TEST_F(VtlShCallTest, OnlyTheCommandsOwnDatabaseFailureEndsTheLine) {
    CPublicFuncList* functions = m_session->GetInternalFunctions();
    ASSERT_EQ(functions->add(new ReportingFunc(functions, "___FailsHere", true)), 0);
    ASSERT_EQ(functions->add(new ReportingFunc(functions, "___FailsElsewhere", false)), 0);
    struct Case {
        const char* line;
        int want;
        const char* trace;
        std::size_t ended; // lines logged as ended so far
    } const kCases[] = {
        {"___FailsHere; ___One", 3, "", 1},
        {"___FailsElsewhere; ___One", 1, "___One(-|-)", 1},
        {"___Two; ___FailsElsewhere", 3, "___Two(-|-)", 1},
    };
    for (const Case& c : kCases) {
        m_trace.clear();
        EXPECT_EQ(Call("___ShellnoSubst", c.line), c.want) << c.line;
        EXPECT_EQ(m_trace, c.trace) << c.line;
        EXPECT_EQ(LogMessages(3560).size(), c.ended) << c.line;
    }
}

} // namespace
