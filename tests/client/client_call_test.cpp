// The console client's "call" and "shell" run as a program against a fresh database: the result
// and Errorlevel lines, the words taken as they are, the key option, and the debug-only lines of
// the client substitutions.
#include "client_program.h"

#include "support/temp_dir.h"
#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;
using testsupport::Lines;

class ClientCallTest : public clienttest::DemoDatabaseTest {};

TEST_F(ClientCallTest, CallShowsTheResultAndErrorlevel) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> out;
    };
    const Case kCases[] = {
        {{"call", "___Return_1"}, {"___Return_1 -> 1", "Errorlevel=1"}},
        {{"call", "___return_0", "ignored"}, {"___return_0 -> 0", "Errorlevel=0"}},
        // The key's element is looked up only when the key is a plain number; the call is made
        // either way.
        {{"--key", "1001", "call", "___Return_1"}, {"___Return_1 -> 1", "Errorlevel=1"}},
        {{"--key", "1' OR '1'='1", "call", "___Return_1"}, {"___Return_1 -> 1", "Errorlevel=1"}},
        // The argument is taken as it is, even when it begins with "-".
        {{"call", "___ErrLog", "-x --help"}, {"___ErrLog -> 0", "Errorlevel=0"}},
    };
    for (const Case& c : kCases) {
        const ClientRun run = AsDemo(c.args);
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(Lines(run.out), c.out) << Describe(run);
    }
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_NE(log.find(") -x --help"), std::string::npos) << log;

    // A name the session does not know is told, with a status of its own, and nothing is shown
    // as its result; a function that exists and answers the same 99 is no unknown one.
    for (const char* name : {"NoSuchFunction", "___NoSuchFunction"}) {
        const ClientRun unknown = AsDemo({"call", name});
        EXPECT_EQ(unknown.status, 9) << Describe(unknown);
        EXPECT_EQ(unknown.err, std::string("vantrel: no function ") + name + "\n")
            << Describe(unknown);
        EXPECT_EQ(unknown.out, "") << Describe(unknown);
        EXPECT_NE(testsupport::ReadFile(m_dir + "/errlog.err").find('"' + std::string(name) + '"'),
                  std::string::npos)
            << "its 5200 line";
    }
    const ClientRun known = AsDemo({"call", "___Shell", "system(exit 99)"});
    EXPECT_EQ(known.status, 0) << Describe(known);
    EXPECT_EQ(Lines(known.out), (std::vector<std::string>{"___Shell -> 99", "Errorlevel=99"}))
        << Describe(known);
}

// Needs "___Shell".
TEST_F(ClientCallTest, ShellGivesTheLastCommandsResult) {
    const ClientRun run = AsDemo({"shell", "___Return_1; ___Return_0"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"___Shell -> 0", "Errorlevel=0"}))
        << Describe(run);
}

TEST_F(ClientCallTest, UsageErrorsGiveTwo) {
    const std::vector<std::vector<std::string>> kCases = {
        {"call"},
        {"call", ""},
        {"call", "___Return_1", "a", "surplus"},
        {"shell", "line", "surplus"},
        {"--key"},
        {"--key", "5", "login"},
    };
    for (const std::vector<std::string>& args : kCases) {
        const ClientRun run = AsDemo(args);
        EXPECT_EQ(run.status, 2) << Describe(run);
        EXPECT_EQ(run.err.rfind("vantrel: ", 0), 0u) << Describe(run);
        EXPECT_EQ(run.out, "") << Describe(run);
    }
}

TEST_F(ClientCallTest, ClientSubstitutionsAreDebugOutput) {
    const ClientRun quiet = AsDemo({"login"});
    EXPECT_EQ(quiet.status, 0) << Describe(quiet);
    EXPECT_EQ(quiet.err, "") << Describe(quiet);
    const ClientRun debug = AsDemo({"login"}, {{"VANTREL_DEBUG_OUTPUT", "1"}});
    EXPECT_EQ(debug.status, 0) << Describe(debug);
    EXPECT_NE(debug.err.find("[client] substitute GETVERSION\n"), std::string::npos)
        << Describe(debug);
    EXPECT_EQ(debug.out.find("[client] substitute"), std::string::npos) << Describe(debug);
}

} // namespace
