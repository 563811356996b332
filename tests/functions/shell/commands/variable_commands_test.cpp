// The shell commands set, nul and sleep, and lines of several commands.
#include "command_test.h"

#include "functions/shell/commands/set_shell_func.h"
#include "script/qelenv.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using shelltest::CommandTest;

TEST_F(CommandTest, SetNulAndSleep) {
    struct Case {
        const char* line;
        int want;
        const char* variable; // a variable the line sets ("" for none)
        const char* value;
    };
    const Case kCases[] = {
        {"set A1=one", 0, "A1", "one"},
        {"  SET A2=two words", 0, "A2", "two words"},
        {"set A3=changed", 1, "A3", "three"}, // read-only
        {"set", 1, "", ""},
        {"set # no statement", 1, "", ""},
        {"set A4=$(A1)", 0, "A4", "one"},
        {"nul(anything (at) \"all\")", 0, "", ""},
        {"nul()", 0, "", ""},
        {"nul(", 0, "", ""},
        {"sleep(1)", 0, "", ""},
        {"sleep( 2 )", 0, "", ""},
        {"sleep(no number)", 0, "", ""},
        {"sleep()", 0, "", ""},
        {"sleep(-20)", 0, "", ""},
    };
    m_session->GetEnvironment().exec("readonly A3=three");
    for (const Case& c : kCases) {
        EXPECT_EQ(Run(c.line), c.want) << c.line;
        if (*c.variable != '\0') {
            EXPECT_EQ(m_session->GetEnvString(c.variable), c.value) << c.line;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("sleep(150)"), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST_F(CommandTest, ALineRunsEachCommandAFailingOneToo) {
    Write("keep.txt", "x");
    // rmext finds nothing to delete (-1); the line goes on and gives the last result.
    EXPECT_EQ(Run("set B1=1; rmext(none.txt) ; wr(out.txt) written; SET B2=2"), 0);
    EXPECT_EQ(m_session->GetEnvString("B1"), "1");
    EXPECT_EQ(m_session->GetEnvString("B2"), "2");
    EXPECT_EQ(Read("out.txt"), "written\r\n");
    EXPECT_EQ(Run("set B3=3; rmext(none.txt)"), -1);

    // "SET" is the set command; rmext written with a blank is no shell command: it goes on to
    // the functions and then the programs, and names neither.
    EXPECT_NE(dynamic_cast<set_ShellFunc*>(ShellFuncs().Find("SET X=1")), nullptr);
    EXPECT_EQ(ShellFuncs().Find("rmext keep.txt"), nullptr);
    EXPECT_EQ(Run("rmext keep.txt"), 2);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"rmext keep.txt: Befehl oder Datei nicht gefunden !"});
    EXPECT_TRUE(Exists("keep.txt"));
}

} // namespace
