// The shell commands the desktop client carries out: sendkey, ddeexec, dderequest, shellexecute
// of a document; and the refused viewers.
#include "shell_test_support.h"

#include "base/product_identity.h"
#include "functions/shell/commands/shell_exec_shell_func.h"
#include "functions/shell/shell_notfound.h"
#include "script/qelenv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shelltest::LogMessages;
using shelltest::ShellTest;
using testsupport::Reply;

// These tests run shell command lines against a scripted client and check the command word and
// argument text it receives, then how its answer becomes the line's result, log lines, messages or
// variables. A case queues its answer first, runs the line through Call and then reads the
// recorded calls, so recorded calls are cleared between cases wherever they are counted. Lines
// refused for missing words must not reach the client. One test uses a session without a client to
// show the fallback results.
class ClientShellFuncsTest : public ShellTest {
protected:
    // The command and argument of the client's only Command call.
    std::vector<std::string> OnlyCommand() {
        const auto calls = m_client->CallsOf("Command");
        EXPECT_EQ(calls.size(), 1u);
        // The count check above does not end the function, so an empty list is returned rather
        // than reading a first call that is not there.
        return calls.empty() ? std::vector<std::string>{} : calls[0].args;
    }
    // The fallback text tells a variable that does not exist from one that is set but empty.
    std::string Env(const char* name) {
        return m_session->GetEnvironment().get(name).value_or("(unset)");
    }
};

TEST_F(ClientShellFuncsTest, SendKeyAsksTheClient) {
    struct Case {
        const char* line;
        const char* argument;
    };
    // The class and title are quoted again for the client, with an inner quote doubled, while the
    // keys keep their trailing blanks. The mode is read as a leading number: "12x" gives 12, and
    // "x" and -1 both give 0. The last case is 2^32 + 3, whose low bits alone would be 3.
    const Case kCases[] = {
        {"sendkey(TextWindow '' 2) abc", "'TextWindow' '' 2 abc"},
        {"sendkey(\"It's\" \"A title\" x)  a b ", "'It''s' 'A title' 0 a b "},
        {"sendkey(c t -1)\t\xE4\xDF", "'c' 't' 0 \xE4\xDF"}, // code page 1252 passes as it is
        {"sendkey(c t 12x) k", "'c' 't' 12 k"},
        // A mode beyond the int range is held at its end, not wrapped to its low bits.
        {"sendkey(c t 4294967299) k", "'c' 't' 2147483647 k"},
    };
    for (const Case& c : kCases) {
        // Without this the calls of earlier cases would add up and the check for a single call
        // would fail.
        m_client->ClearCalls();
        m_client->ScriptNumber("Command", 0);
        EXPECT_EQ(Call("___ShellnoSubst", c.line), 0) << c.line;
        EXPECT_EQ(OnlyCommand(), (std::vector<std::string>{"SENDKEY", c.argument})) << c.line;
    }
    EXPECT_TRUE(LogMessages(10001).empty());
}

TEST_F(ClientShellFuncsTest, SendKeyLogsTheWindowItDidNotFind) {
    struct Case {
        const char* line;
        LONG answer;
        const char* log;
    };
    // An answer of 1 or -1 gives the result 1 alike. Which message is logged depends on which of
    // class and title are empty, not on the answer.
    const Case kCases[] = {
        {"sendkey('' '') k", 1, "SendKey(): GetActiveWindow() -> 0"},
        {"sendkey(cls '') k", 1, "SendKey(): WinClassName 'cls' not found"},
        {"sendkey('' title) k", -1, "SendKey(): WinTitle 'title' not found"},
        {"sendkey(cls title) abc", 1,
         "SendKey(): WinClassName 'cls' with WinTitle 'title' not found"},
    };
    for (const Case& c : kCases) {
        m_client->ScriptNumber("Command", c.answer);
        EXPECT_EQ(Call("___ShellnoSubst", c.line), 1) << c.line;
        // The log is not emptied between the cases, so the newest line is the one that belongs to
        // this case.
        const std::vector<std::string> lines = LogMessages(10001);
        EXPECT_EQ(lines.empty() ? "" : lines.back(), c.log) << c.line;
    }
    // Nothing to send, or no arguments: nobody is asked.
    m_client->ClearCalls();
    // Blanks alone after the parenthesis count as no keys.
    EXPECT_EQ(Call("___ShellnoSubst", "sendkey(cls title)  "), -1);
    EXPECT_EQ(LogMessages(10004),
              std::vector<std::string>{"sendkey(cls title)  : nothing to send"});
    EXPECT_EQ(Call("___ShellnoSubst", "sendkey() keys"), -1);
    EXPECT_TRUE(m_client->CallsOf("Command").empty());
}

TEST_F(ClientShellFuncsTest, DdeExecInItsThreeModes) {
    struct Case {
        const char* line;
        LONG answer;
        int want;
        const char* command;
    };
    // Modes 1 and -1 choose their own command word; the others send DDEEXEC. Only a missing mode
    // or a plain 0 discards the answer. The large numbers are 2^32 + 1, 2^32 - 1 and 2^32, with
    // low bits that would read as 1, -1 and 0; they behave like mode 2 and pass the client's 4 on.
    const Case kCases[] = {
        // Mode 0 gives 0 whatever the client says.
        {"ddeexec(svc topic) [open(\"a b\")]", 5, 0, "DDEEXEC"},
        {"ddeexec(svc topic 0) [open(\"a b\")]", -1, 0, "DDEEXEC"},
        {"ddeexec(svc topic 1) [open(\"a b\")]", 7, 7, "DDEEXEC_ASYNC"},
        {"ddeexec(svc topic -1) [open(\"a b\")]", -1, -1, "DDEEXEC_SYNC"},
        {"ddeexec(svc topic 2) [open(\"a b\")]", 3, 3, "DDEEXEC"},
        // Numbers beyond the int range are none of the modes their low bits would name.
        {"ddeexec(svc topic 4294967297) [open(\"a b\")]", 4, 4, "DDEEXEC"},
        {"ddeexec(svc topic 4294967295) [open(\"a b\")]", 4, 4, "DDEEXEC"},
        {"ddeexec(svc topic 4294967296) [open(\"a b\")]", 4, 4, "DDEEXEC"},
    };
    for (const Case& c : kCases) {
        m_client->ClearCalls();
        m_client->ScriptNumber("Command", c.answer);
        EXPECT_EQ(Call("___ShellnoSubst", c.line), c.want) << c.line;
        // The mode shows only in the command word; the argument text is the same in each case.
        EXPECT_EQ(OnlyCommand(),
                  (std::vector<std::string>{c.command, "'svc' 'topic' [open(\"a b\")]"}))
            << c.line;
    }
}

TEST_F(ClientShellFuncsTest, DdeRequestFetchesIntoAVariable) {
    m_session->GetEnvironment().put("V=before");
    m_client->ScriptText("Substitute", "the item's value");
    EXPECT_EQ(Call("___ShellnoSubst", "dderequest(Excel \"Sheet 1\" V) R1C1"), 0);
    EXPECT_EQ(Env("V"), "the item's value");
    const auto calls = m_client->CallsOf("Substitute");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], "DDEREQUEST");
    EXPECT_EQ(calls[0].args[1], "'Excel' 'Sheet 1' R1C1");

    // A failed request does not keep the value fetched before: the variable ends up empty.
    m_client->Script("Substitute", Reply(E_FAIL));
    EXPECT_EQ(Call("___ShellnoSubst", "dderequest(Excel Sheet V) R1C1"), -1);
    EXPECT_EQ(Env("V"), "");
}

TEST_F(ClientShellFuncsTest, DdeCommandsWithoutTheirWords) {
    // The lines leave out the service, topic, variable or item in turn; the third has only blanks
    // where the command should be.
    const char* const kLines[] = {
        "ddeexec() x",     "ddeexec(s) x",      "ddeexec(s t)  ",    "dderequest() x",
        "dderequest(s) x", "dderequest(s t) x", "dderequest(s t v)",
    };
    for (const char* line : kLines)
        EXPECT_EQ(Call("___ShellnoSubst", line), -1) << line;
    EXPECT_EQ(
        LogMessages(10003),
        (std::vector<std::string>{
            "ddeexec(?]: service not specified", "ddeexec(s ?]: topic not specified",
            "ddeexec(s t)???: command not specified", "dderequest(?]: service not specified",
            "dderequest(s ?]: topic not specified", "dderequest(s t ?]: EnvName not specified",
            "dderequest(s t v): item not specified"}));
    // The missing words are noticed before the client is asked anything.
    EXPECT_TRUE(m_client->Calls().empty());
}

TEST_F(ClientShellFuncsTest, TheShowWords) {
    struct Case {
        const char* word;
        int want;
    };
    // Case is ignored and a surplus letter at the end is tolerated, as in SW_SHOWMINNOACTIVEX. A
    // word cut short, such as SW_HID, falls back to 5. Several words begin with SW_SHOW, so a
    // change to the matching must not let that shorter word win: SW_SHOWMAXIMIZED has to stay 3,
    // not 5.
    const Case kCases[] = {
        {"SW_SHOWMAXIMIZED", 3},
        {"sw_show", 5},
        {"SW_SHOWNOACTIVE", 4},
        {"SW_SHOWNA", 8},
        {"SW_SHOWMINNOACTIVEX", 7},
        {"SW_HIDE", 0},
        {"SW_MINIMIZE", 6},
        {"SW_RESTORE", 9},
        {"SW_SHOWNORMAL", 1},
        {"SW_HID", 5},
        {"unknown", 5},
        {"", 5},
        {nullptr, 5},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ShellExecShowState(c.word), c.want) << (c.word ? c.word : "(null)");
}

TEST_F(ClientShellFuncsTest, ShellExecuteOpensADocumentThroughTheClient) {
    struct Case {
        const char* line;
        LONG answer;
        int want;
        const char* argument; // sent with SHELLEXECUTE
        const char* message;  // the error message ("" for none)
        int notFound;         // ShellCommandNotFound afterwards
    };
    // Answers above 32 are successes and give 0, with 33 the lowest; smaller ones are returned as
    // they are, except that 0 becomes -1 and -1 becomes 31. The verb is reduced to a known one, so
    // OpenNow sends open and printto sends print, and the directory loses its final slash.
    // Failures of print and edit name the verb in the message and leave the flag at 0, while open
    // and the empty verb set it.
    const Case kCases[] = {
        {"shellexecute(open doc.txt)", 42, 0, "'open' 'doc.txt' '' '' 5", "", 0},
        {"shellexecute(OpenNow \"my doc.txt\" \"\" C:/docs/ SW_SHOWMAXIMIZED)", 33, 0,
         "'open' 'my doc.txt' '' 'C:/docs' 3", "", 0},
        {"shellexecute(print doc.txt \"-x\" . unknown)", 33, 0, "'print' 'doc.txt' '-x' '.' 5", "",
         0},
        {"shellexecute(printto doc.txt)", 2, 2, "'print' 'doc.txt' '' '' 5",
         "Befehl \"print\" f\xFCr Datei \"doc.txt\" nicht gefunden.", 0},
        {"shellexecute(edit doc.txt)", 31, 31, "'edit' 'doc.txt' '' '' 5",
         "Befehl \"edit\" f\xFCr Datei \"doc.txt\" nicht gefunden.", 0},
        {"shellexecute(open doc.txt)", 0, -1, "'open' 'doc.txt' '' '' 5",
         "doc.txt: Befehl oder Datei nicht gefunden !", 1},
        {"shellexecute(\"\" doc.txt)", 5, 5, "'' 'doc.txt' '' '' 5",
         "doc.txt: Befehl oder Datei nicht gefunden !", 1},
        // A failed call counts as no application associated.
        {"shellexecute(\"\" doc.txt)", -1, 31, "'' 'doc.txt' '' '' 5",
         "doc.txt: Befehl oder Datei nicht gefunden !", 1},
    };
    for (const Case& c : kCases) {
        // The flag outlives a call, so a 1 left by an earlier case could pass for the result of
        // this one.
        ShellCommandNotFound = 0;
        m_client->ClearCalls();
        m_client->ScriptNumber("Command", c.answer);
        EXPECT_EQ(Call("___ShellnoSubst", c.line), c.want) << c.line;
        EXPECT_EQ(OnlyCommand(), (std::vector<std::string>{"SHELLEXECUTE", c.argument})) << c.line;
        const std::vector<std::string> messages = Messages();
        EXPECT_EQ(messages.empty() ? "" : messages[0], c.message) << c.line;
        EXPECT_EQ(ShellCommandNotFound, c.notFound) << c.line;
    }
    // No file: nothing is asked.
    m_client->ClearCalls();
    // A single word is taken as the verb, which leaves no file.
    EXPECT_EQ(Call("___ShellnoSubst", "shellexecute(open)"), -1);
    EXPECT_EQ(LogMessages(10010), std::vector<std::string>{"ShellExecute(): no File Argument ! "});
    EXPECT_TRUE(m_client->Calls().empty());
}

TEST_F(ClientShellFuncsTest, ShellExecuteOfADocumentClearsTheLastCreatedProcess) {
    m_session->GetEnvironment().put("PATH=/usr/bin:/bin");
    // A real process is started first so that there are STARTED_ values for the later line to
    // clear.
    ASSERT_EQ(Call("___ShellnoSubst", "true"), 0);
    ASSERT_EQ(m_session->GetEnvString("STARTED_PROCESSNAME"), "true");
    m_client->ScriptNumber("Command", 42);
    EXPECT_EQ(Call("___ShellnoSubst", "shellexecute(open doc.txt)"), 0);
    for (const char* name : {"STARTED_PROCESSID", "STARTED_THREADID", "STARTED_PROCESSHANDLE",
                             "STARTED_THREADHANDLE", "STARTED_PROCESSNAME"})
        EXPECT_EQ(m_session->GetEnvString(name), "") << name;
    // With the process data cleared there is nothing left to wait for, and the answer is -2.
    EXPECT_EQ(Call("___ShellnoSubst", "lastcreatedprocesswait(10)"), -2);
}

TEST_F(ClientShellFuncsTest, ShellExecuteTracesItsOutcome) {
    m_session->GetEnvironment().exec("_QEL_TEST_=1");
    // The two answers are used in order: the first line gets 42 and succeeds, the second gets 2
    // and fails.
    m_client->ScriptNumber("Command", 42);
    m_client->ScriptNumber("Command", 2);
    Call("___ShellnoSubst", "shellexecute(open a.txt \"\" dir)");
    Call("___ShellnoSubst", "shellexecute(open b.txt)");
    const std::vector<std::string> lines = LogMessages(10011);
    ASSERT_EQ(lines.size(), 2u);
    // Only the start of the line is compared, because the error number that follows it is not
    // fixed.
    EXPECT_EQ(lines[0].rfind("ShellExecute(  ,,'open','a.txt','','dir',...)->succeeded "
                             "(GetLastError()->",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[1], "ShellExecute() liefert 2 ERROR_FILE_NOT_FOUND");
}

TEST_F(ClientShellFuncsTest, ShellExecuteWithoutAClient) {
    // Declared before the list, the session is released after the list is destroyed.
    CComPtr<CVANTRELUser> alone = CVANTRELUser::Create();
    CShellFuncList list(alone.p);
    // The same 31 that a failed client call gives.
    EXPECT_EQ(list.Execute("shellexecute(open doc.txt)"), 31);
    EXPECT_EQ(list.Execute("sendkey(c t) k"), 1);
    // Mode 1 is used because mode 0 would give 0 even without a client and hide the failure.
    EXPECT_EQ(list.Execute("ddeexec(s t 1) k"), -1);
    EXPECT_EQ(list.Execute("dderequest(s t V) k"), -1);
}

TEST_F(ClientShellFuncsTest, TheViewersOfTheFormerProductAreRefused) {
    const CProductIdentity* product = CProductIdentity::GetInstance();
    // The version named is one below the current major version: with a major version of 8 the text
    // would say 7.
    const std::string with = " not supported with " + product->GetFullTitle() + " " +
                             std::to_string(product->GetMajorVersion() - 1) + " any more";
    EXPECT_EQ(Call("___ShellnoSubst", "av_view()"), -1);
    // The log shows the command in lower case and without its argument, however the line was
    // typed.
    EXPECT_EQ(Call("___ShellnoSubst", "ZQVVIEW(x)"), -1);
    EXPECT_EQ(LogMessages(4718), (std::vector<std::string>{"___Shell: av_view()" + with,
                                                           "___Shell: zqvview()" + with}));
}

} // namespace
