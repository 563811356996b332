// The shell commands that ask the user through the client: read, popm, selefile, dlgopen and
// dlgsaveas, with the scripted client.
#include "shell_test_support.h"

#include "functions/shell/commands/selefile_shell_func.h"
#include "script/qelenv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shelltest::LogMessages;
using shelltest::ShellTest;
using testsupport::Reply;

class DialogShellFuncsTest : public ShellTest {
protected:
    void Put(const std::string& statement) { m_session->GetEnvironment().put(statement.c_str()); }
    std::string Env(const char* name) {
        return m_session->GetEnvironment().get(name).value_or("(unset)");
    }
    std::string Headline() { return m_session->GetProductInfo(0); }
};

TEST_F(DialogShellFuncsTest, ReadAsksForAVariablesValue) {
    struct Case {
        const char* line;
        testsupport::ScriptedClient::Answer answer;
        int want;
        const char* value;  // of NAME afterwards
        const char* prompt; // the prompt the client was shown
    };
    const Case kCases[] = {
        {"read(NAME) Your name?", Reply(S_OK, std::nullopt, "Alice"), 0, "Alice", "Your name?"},
        {"read( NAME )", Reply(S_OK, std::nullopt, " Bob "), 0, " Bob ", "   "},
        {"read(NAME) Again", Reply(S_OK, std::nullopt, "   "), 0, "", "Again"},
        {"read(NAME) Failing", Reply(E_FAIL), -1, "old", "Failing"},
    };
    for (const Case& c : kCases) {
        Put("NAME=old");
        m_client->ClearCalls();
        m_client->Script("StringPromptX", c.answer);
        EXPECT_EQ(Call("___ShellnoSubst", c.line), c.want) << c.line;
        EXPECT_EQ(Env("NAME"), c.value) << c.line;
        const auto prompts = m_client->CallsOf("StringPromptX");
        ASSERT_EQ(prompts.size(), 1u) << c.line;
        EXPECT_EQ(prompts[0].args[0], c.prompt) << c.line;
        EXPECT_EQ(prompts[0].args[1], Headline()) << c.line;
        EXPECT_EQ(prompts[0].args.back(), "old") << c.line; // the value as default
    }
    // Without a variable the prompt is shown as a message.
    m_client->ClearCalls();
    EXPECT_EQ(Call("___ShellnoSubst", "read() Just so you know"), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Just so you know"});
    EXPECT_TRUE(m_client->CallsOf("StringPromptX").empty());
}

TEST_F(DialogShellFuncsTest, PopmOffersTheNumberedVariables) {
    struct Case {
        const char* line;
        LONG chosen; // the client's answer
        int want;
        const char* result;
    };
    const Case kCases[] = {
        {"popm(P R 1) Pick one", 1, 1, "b"},
        {"popm(P R) Pick one", 1, 1, "2"},
        {"popm(P R 1) Pick one", -1, -1, ""},
        {"popm(P R 0) Pick one", -1, -1, "0"},
        {"popm(P R 1) Pick one", 7, -1, ""}, // no item of the list
        // A mode beyond the int range is held at its end (odd: the item's text), not read as
        // the 0 of its low bits.
        {"popm(P R 4294967296) Pick one", 1, 1, "b"},
    };
    for (const Case& c : kCases) {
        for (const char* statement : {"P0=3", "P1=a", "P2=b", "P3=c", "R=before"})
            Put(statement);
        m_client->ClearCalls();
        m_client->ScriptNumber("Choice", c.chosen);
        EXPECT_EQ(Call("___ShellnoSubst", c.line), c.want) << c.line;
        EXPECT_EQ(Env("R"), c.result) << c.line;
        const auto choices = m_client->CallsOf("Choice");
        ASSERT_EQ(choices.size(), 1u) << c.line;
        // The list starts at its first item and preselects none.
        EXPECT_EQ(choices[0].args,
                  (std::vector<std::string>{"a\nb\nc\n\n", Headline(), "Pick one", "0", "0"}))
            << c.line;
    }
}

TEST_F(DialogShellFuncsTest, PopmOffersNoTrailingUnsetVariables) {
    struct Case {
        const char* line;
        std::vector<const char*> set;
        const char* list; // what the client is offered
    };
    const Case kCases[] = {
        // A huge count over three set variables offers three items at once.
        {"popm(A R)", {"A0=1000000000", "A1=a", "A2=b", "A3=c"}, "a\nb\nc\n\n"},
        // An unset variable between set ones stays an empty item.
        {"popm(B R)",
         {"B0=5", "B1=a", "B3=c", "B7=beyond", "B03=no number", "BX=other"},
         "a\n\nc\n\n"},
        // Names are found without regard to case, as the environment finds them.
        {"popm(C R)", {"C0=2", "C1=", "c2=case"}, "\ncase\n\n"},
    };
    for (const Case& c : kCases) {
        for (const char* statement : c.set)
            Put(statement);
        m_client->ClearCalls();
        m_client->ScriptNumber("Choice", 0);
        EXPECT_EQ(Call("___ShellnoSubst", c.line), 0) << c.line;
        const auto choices = m_client->CallsOf("Choice");
        ASSERT_EQ(choices.size(), 1u) << c.line;
        EXPECT_EQ(choices[0].args[0], c.list) << c.line;
    }
}

TEST_F(DialogShellFuncsTest, PopmRefusesWhatItCannotOffer) {
    struct Case {
        const char* line;
        const char* log; // the 3559 line ("" for none)
    };
    const Case kCases[] = {
        {"popm()", "Shell: popm() kein Symbol Prefix angegeben"},
        {"popm(E)", "Shell: popm() kein Return Symbol angegeben"},
        {"popm(Z R)", ""}, // Z0 is 0
        {"popm(U R)", ""}, // U0 is not set
        {"popm(N R)", ""}, // N0 counts variables none of which is set
    };
    Put("Z0=0");
    Put("N0=4");
    for (const Case& c : kCases) {
        EXPECT_EQ(Call("___ShellnoSubst", c.line), -1) << c.line;
        const std::vector<std::string> lines = LogMessages(3559);
        if (*c.log != '\0') {
            EXPECT_EQ(lines.empty() ? "" : lines.back(), c.log) << c.line;
        }
    }
    EXPECT_EQ(LogMessages(3559).size(), 2u);
    EXPECT_TRUE(m_client->CallsOf("Choice").empty());
    EXPECT_EQ(Env("R"), "(unset)");
}

TEST_F(DialogShellFuncsTest, SelefileKeepsThePartsOfTheChosenPath) {
    struct Case {
        const char* parts;
        const char* want;
    };
    const Case kCases[] = {
        {"", "/data/dir/name.ext"}, {"DFE", "/data/dir/name.ext"}, {"dfex", "/data/dir/name.ext"},
        {"DF", "/data/dir/name"},   {"d", "/data/dir/"},           {"F", "name"},
        {"fe", "name.ext"},         {"X", "/data/dir/name.ext"},
    };
    for (const Case& c : kCases) {
        m_client->ClearCalls();
        m_client->ScriptText("FileDialog", "/data/dir/name.ext");
        const std::string line = std::string("selefile(V /start/file.txt ") + c.parts + ") Choose";
        EXPECT_EQ(Call("___ShellnoSubst", line.c_str()), 0) << c.parts;
        EXPECT_EQ(Env("V"), c.want) << c.parts;
        const auto dialogs = m_client->CallsOf("FileDialog");
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].args[0], "\\start") << c.parts; // as the desktop client writes it
        EXPECT_EQ(dialogs[0].args[1], "file") << c.parts;
        EXPECT_EQ(dialogs[0].args[2], "txt") << c.parts;
        EXPECT_EQ(dialogs[0].args[3], "Choose") << c.parts;
        EXPECT_EQ(dialogs[0].args[4], "1") << c.parts; // an existing file
    }
    EXPECT_EQ(SelefileParts("a\\b.c", "F"), "b");
    EXPECT_EQ(SelefileParts("plain", "D"), "");
}

TEST_F(DialogShellFuncsTest, SelefileWithoutAChoiceOrWithoutAVariable) {
    Put("V=before");
    m_client->ScriptText("FileDialog", "");
    EXPECT_EQ(Call("___ShellnoSubst", "selefile(V)"), -1);
    EXPECT_EQ(Env("V"), "");
    // A chosen file for no variable.
    m_client->ScriptText("FileDialog", "/x/y.z");
    EXPECT_EQ(Call("___ShellnoSubst", "selefile(\"\" /x/a.b)"), -2);
    // An answer that does not fit.
    Put("V=before");
    m_client->ScriptText("FileDialog", "/" + std::string(1600, 'a'));
    EXPECT_EQ(Call("___ShellnoSubst", "selefile(V)"), -2);
    EXPECT_EQ(Env("V"), "");
    // A start path over 1538 characters is cut.
    m_client->ClearCalls();
    const std::string line = "selefile(V /" + std::string(2000, 'p') + ")";
    Call("___ShellnoSubst", line.c_str());
    const auto dialogs = m_client->CallsOf("FileDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].args[1], std::string(kShellDialogPathLength - 1, 'p'));
}

TEST_F(DialogShellFuncsTest, DlgOpenAndDlgSaveAs) {
    struct Case {
        const char* line;
        const char* answer; // the client's path ("" for none)
        int want;
        const char* flags; // the dialog the client was asked for
        const char* value; // of V afterwards
    };
    const Case kCases[] = {
        {"dlgopen(V /s/a.txt) Open it", "/s/b.txt", 0, "1", "/s/b.txt"},
        {"dlgopen(V)", "", -1, "1", ""},
        {"dlgsaveas(1 V /s/a.txt) Save it", "/s/c.txt", 0, "16", "/s/c.txt"},
        {"dlgsaveas(0 V) Save it", "/s/d.txt", 0, "8", "/s/d.txt"},
        {"dlgsaveas(x V)", "", -1, "8", ""},
    };
    for (const Case& c : kCases) {
        Put("V=before");
        m_client->ClearCalls();
        m_client->ScriptText("FileDialog", c.answer);
        EXPECT_EQ(Call("___ShellnoSubst", c.line), c.want) << c.line;
        EXPECT_EQ(Env("V"), c.value) << c.line;
        const auto dialogs = m_client->CallsOf("FileDialog");
        ASSERT_EQ(dialogs.size(), 1u) << c.line;
        EXPECT_EQ(dialogs[0].args[4], c.flags) << c.line;
    }
    m_client->ClearCalls();
    EXPECT_EQ(Call("___ShellnoSubst", "dlgopen()"), -1);
    EXPECT_EQ(Call("___ShellnoSubst", "dlgsaveas(1)"), -1);
    EXPECT_EQ(LogMessages(10010), (std::vector<std::string>{"\"DlgOpen(...\" variable unknown",
                                                            "\"DlgSaveAs(...\" variable unknown"}));
    EXPECT_TRUE(m_client->CallsOf("FileDialog").empty());
}

} // namespace
