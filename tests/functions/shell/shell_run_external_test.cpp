// Outside programs started from shell lines, for real: the session's environment, the last
// created process, the "not found" message and its flag.
#include "shell_test_support.h"

#include "functions/shell/shell_notfound.h"
#include "functions/shell/shell_run_external.h"
#include "script/last_created_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

using shelltest::LogMessages;
using shelltest::ShellTest;

class ShellRunExternalTest : public ShellTest {
protected:
    // Waits for the last program the session started to end.
    void WaitForLastProcess() {
        // A call answers once the program is started, so a test waits here before it looks at
        // files the program writes. A failed ASSERT leaves just this helper; the test itself goes
        // on.
        LastCreatedProcess* last = m_session->GetLastCreatedProcess();
        ASSERT_NE(last, nullptr);
        ASSERT_EQ(last->WaitWhileRunning(30000, false), 0);
    }
    // Writes an executable shell script.
    static void WriteProgram(const std::string& path, const std::string& body) {
        testsupport::WriteFile(path, "#!/bin/sh\n" + body);
        // Without execute permission the start would fail with 13, as "./plain.sh" does further
        // down.
        chmod(path.c_str(), 0755);
    }
    std::string Env(const char* name) { return m_session->GetEnvString(name); }
};

TEST_F(ShellRunExternalTest, AStartedProgramBecomesTheLastCreatedProcess) {
    m_session->GetEnvironment().put("PATH=/usr/bin:/bin");
    // A variable reaches the started program only when it is marked for export; put() alone keeps
    // it within the session.
    m_session->GetEnvironment().setExport("PATH");
    // The quotes keep the four words together as one argument, so touch creates a single file.
    EXPECT_EQ(Call("___ShellnoSubst", "touch \"made by the shell.txt\""), 0);
    EXPECT_EQ(Env("STARTED_PROCESSNAME"), "touch");
    EXPECT_NE(Env("STARTED_PROCESSID"), "");
    EXPECT_EQ(Env("STARTED_THREADID"), Env("STARTED_PROCESSID"));
    EXPECT_NE(Env("STARTED_PROCESSHANDLE"), "");
    WaitForLastProcess();
    EXPECT_TRUE(std::filesystem::exists("made by the shell.txt"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ShellCommandNotFound, 0);
}

TEST_F(ShellRunExternalTest, TheProgramSeesTheSessionsExportedVariablesAndNoInput) {
    testsupport::TempDir tools;
    // The script writes three variables, then whatever standard input holds, then its first
    // argument. With no input cat ends at once and adds nothing.
    WriteProgram(tools.file("vtl-shell-probe"),
                 "{ echo \"$SHELL_MARK\"; echo \"$SHELL_HIDDEN\"; echo \"$SERVER_ONLY\"; cat;"
                 "  echo \"$1\"; } > probe.txt\n");
    // This goes into the environment of the test process, not of the session, and so must not show
    // up in the program's output.
    setenv("SERVER_ONLY", "server", 1);
    QELENV& environment = m_session->GetEnvironment();
    // The program is found along the session's PATH, which the server's own does not hold.
    environment.put(("PATH=" + tools.path().string() + ":/usr/bin:/bin").c_str());
    environment.setExport("PATH");
    environment.put("SHELL_MARK=exported");
    environment.setExport("SHELL_MARK");
    environment.put("SHELL_HIDDEN=not exported");
    EXPECT_EQ(Call("___ShellnoSubst", "vtl-shell-probe \"one word\""), 0);
    EXPECT_EQ(Env("STARTED_PROCESSNAME"), "vtl-shell-probe");
    WaitForLastProcess();
    // The two empty lines are SHELL_HIDDEN, which was not exported, and SERVER_ONLY, which the
    // session does not know. "one word" on one line shows that the quoted argument arrived whole.
    EXPECT_EQ(testsupport::ReadFile("probe.txt"), "exported\n\n\none word\n");
}

TEST_F(ShellRunExternalTest, AMissingProgramGivesTwoTheMessageAndTheFlag) {
    const std::string before = Env("STARTED_PROCESSNAME");
    EXPECT_EQ(Call("___ShellnoSubst", "vtl-no-such-program a b"), 2);
    // The message names the whole command with its arguments, not just the program word.
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "vtl-no-such-program a b: Befehl oder Datei nicht gefunden !"});
    EXPECT_EQ(ShellCommandNotFound, 1);
    // A failed start leaves the variables of the last created process as they were.
    EXPECT_EQ(Env("STARTED_PROCESSNAME"), before);
}

TEST_F(ShellRunExternalTest, StartsThatFailAnswerTheirErrno) {
    std::filesystem::create_directory("folder");
    testsupport::WriteFile("plain.sh", "#!/bin/sh\n");
    struct Case {
        const char* command;
        int want;
    };
    // The answer tells the causes apart, 2 for no such file and 13 for no permission, but the
    // message and the flag are the same for both.
    const Case kCases[] = {
        {"\"\" x", 2},      // an empty program word
        {"\"", 2},          // an unbalanced quote: the rest (nothing) is the program word
        {"./folder", 13},   // EACCES
        {"./plain.sh", 13}, // no execute permission
    };
    for (const Case& c : kCases) {
        // The flag stays at 1 once it is set, so without this reset the first row would satisfy
        // the check of the later ones.
        ShellCommandNotFound = 0;
        m_client->ClearCalls();
        EXPECT_EQ(shell_run_external(m_session.p, c.command), c.want) << c.command;
        EXPECT_EQ(ShellCommandNotFound, 1) << c.command;
        EXPECT_EQ(Messages(), std::vector<std::string>{std::string(c.command) +
                                                       ": Befehl oder Datei nicht gefunden !"})
            << c.command;
    }
}

TEST_F(ShellRunExternalTest, TraceBitOneLogsTheStartAndItsOutcome) {
    // Setting this variable changes the test mask; bit 1 has to be on before the starts below, or
    // nothing is traced.
    m_session->GetEnvironment().exec("_QEL_TEST_=1");
    ASSERT_EQ(m_session->GetTestMask() & 1, 1);
    EXPECT_EQ(shell_run_external(m_session.p, "vtl-no-such-program"), 2);
    EXPECT_EQ(shell_run_external(m_session.p, "/bin/true x"), 0);
    WaitForLastProcess();
    // This line is written before the start is tried, so it appears for the missing program as
    // well.
    EXPECT_EQ(LogMessages(10011),
              (std::vector<std::string>{"vor CreateProcess(NULL,'vtl-no-such-program',...)",
                                        "vor CreateProcess(NULL,'/bin/true x',...)"}));
    const std::vector<std::string> outcomes = LogMessages(10000);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], "CreateProcess(NULL,'vtl-no-such-program',...)->2");
    // rfind() with position 0 matches only at the start of the text. The end of the line is left
    // open because the error value in it is not fixed.
    EXPECT_EQ(
        outcomes[1].rfind("CreateProcess(NULL,'/bin/true x',...)->succeeded (GetLastError()->", 0),
        0u)
        << outcomes[1];
}

TEST_F(ShellRunExternalTest, TheMessageTakesTheDictionaryTextSafely) {
    // The dictionary's text stands for the default one; it is no format for further values.
    testsupport::WriteFile("vtl4.tex", "557 Nicht da: %s (100%% %d %n %s)\n");
    EXPECT_EQ(shell_run_external(m_session.p, "vtl-no-such-program"), 2);
    // Both "%s" take the command and "%%" becomes "%", while "%d" and "%n" stay as plain text
    // because there is no value for them.
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "Nicht da: vtl-no-such-program (100% %d %n vtl-no-such-program)"});
    // Without a session only the flag is set.
    ShellCommandNotFound = 0;
    // Clears the message box of the first start, so that the empty list below speaks for the
    // second one alone.
    m_client->ClearCalls();
    EXPECT_EQ(shell_run_external(nullptr, "vtl-no-such-program"), 2);
    EXPECT_EQ(ShellCommandNotFound, 1);
    EXPECT_TRUE(Messages().empty());
}

} // namespace
