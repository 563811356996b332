// The console client's "call" and "shell" run as a program against a fresh database: the result
// and Errorlevel lines, the words taken as they are, the key option, and the debug-only lines of
// the client substitutions.
#include "client_program.h"

#include "support/dbq_writer.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "tools/server_connection.h"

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

// A key that names no element is told on standard error and in the error log; the call is made
// without an element, as the session makes it.
TEST_F(ClientCallTest, AKeyThatNamesNoElementIsTold) {
    const std::string tooLong(400, '9');
    struct Case {
        const char* key;
        const char* function;
        const char* out;
    };
    const Case kCases[] = {
        {"999", "___Lock", "___Lock -> -1"},
        {"999", "___DeleteRecord", "___DeleteRecord -> -4"},
        {"abc", "___Lock", "___Lock -> -1"},
        {"1 OR 1=1", "___Lock", "___Lock -> -1"},
        // Beyond the key type: no element has it, and no read is tried.
        {tooLong.c_str(), "___Lock", "___Lock -> -1"},
        {"1.000001", "___Lock", "___Lock -> -1"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = AsDemo({"--key", c.key, "call", c.function});
        EXPECT_EQ(run.status, 0) << c.key << "\n" << Describe(run);
        EXPECT_EQ(run.err, std::string("vantrel: no element has the key ") + c.key + "\n")
            << Describe(run);
        EXPECT_EQ(Lines(run.out).at(0), c.out) << Describe(run);
        EXPECT_NE(testsupport::ReadFile(m_dir + "/errlog.err")
                      .find(std::string(c.function) + "): no element has the key " + c.key),
                  std::string::npos)
            << c.key;
    }
    const ClientRun found =
        AsDemo({"--key", clienttest::DemoElementKey("Lock demo", clienttest::kDemoPassword), "call",
                "___Lock"});
    EXPECT_EQ(found.err, "") << Describe(found);
    EXPECT_EQ(Lines(found.out).at(0), "___Lock -> 0") << Describe(found);
}

// A function of a procedure module of the element's type exists in the element's context: its
// answer 99 is a result like any other; without the element it is no function.
TEST_F(ClientCallTest, AnElementsModuleFunctionThatAnswers99IsAFunction) {
    testsupport::DbqWriter module;
    module.Header(4, "test")
        .Function("Answer99", "P_Answer99", "")
        .Procedure("P_Answer99")
        .Return("99")
        .EndList()
        .End();
    const std::string file = m_dir + "/answer99.dbq";
    module.Save(file);
    _ConnectionPtr connection = tools::OpenServerConnection(m_made);
    const std::vector<std::string> statements = {
        "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) "
        "SELECT k.QELKEY + 1, 2, 'C', 'Answers', NULL, m.QELKEY "
        "FROM QELKEY k, CONFIGURATION2 t, CONFIGURATION2 m WHERE t.PROFILE = 2 AND "
        "t.TYPE = 'C' AND t.NAME = 'DEMO.PART' AND m.PARENT = t.QELKEY AND m.TYPE = 'C' "
        "AND m.NAME = 'Modules'",
        "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) "
        "SELECT k.QELKEY + 2, 2, 'A', 'Type', 'DBQ', k.QELKEY + 1 FROM QELKEY k",
        "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) "
        "SELECT k.QELKEY + 3, 2, 'A', 'ModuleName', '" +
            file +
            "', k.QELKEY + 1 "
            "FROM QELKEY k",
        "UPDATE QELKEY SET QELKEY = QELKEY + 3"};
    for (const std::string& statement : statements)
        connection->Execute(CComBSTR(std::string_view(statement)), nullptr, adCmdText);
    connection.Release();

    const std::string key = clienttest::DemoElementKey("Export demo 1", clienttest::kDemoPassword);
    const ClientRun keyed = AsDemo({"--key", key, "call", "Answer99"});
    EXPECT_EQ(keyed.status, 0) << Describe(keyed);
    EXPECT_EQ(Lines(keyed.out), (std::vector<std::string>{"Answer99 -> 99", "Errorlevel=99"}))
        << Describe(keyed);
    const ClientRun bare = AsDemo({"call", "Answer99"});
    EXPECT_EQ(bare.status, 9) << Describe(bare);
    EXPECT_EQ(bare.err, "vantrel: no function Answer99\n") << Describe(bare);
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
