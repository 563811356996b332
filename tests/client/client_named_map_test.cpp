// The console client's "call" with the named maps and the database utilities, run as a program
// against a fresh database: a shell line that fills a map, saves it and writes a value to the
// error log, and a refresh of everything that the client is told of.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;

class ClientNamedMapTest : public clienttest::DemoDatabaseTest {};

TEST_F(ClientNamedMapTest, AShellLineFillsSavesAndReadsAMap) {
    const ClientRun run =
        AsDemo({"call", "___ShellnoSubst",
                "___Map(create M); ___Map(set M K=hello world); ___Map(dumpAll maps.ini); "
                "___ErrLog(#(Map GET M K))"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "___ShellnoSubst -> 0\nErrorlevel=0\n") << Describe(run);
    EXPECT_EQ(testsupport::ReadFile(m_dir + "/maps.ini"), "\n[M]\nK=hello world\n");
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_NE(log.find("(99999)"), std::string::npos) << log;
    EXPECT_NE(log.find(") hello world"), std::string::npos) << log;
}

TEST_F(ClientNamedMapTest, SyncAllTellsTheClient) {
    // What the session tells the client is debug output of the console.
    for (const bool debug : {false, true}) {
        const ClientRun run = AsDemo({"call", "___DBUtils", "sync all"},
                                     debug ? clienttest::Environment{{"VANTREL_DEBUG_OUTPUT", "1"}}
                                           : clienttest::Environment{});
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(run.out, "___DBUtils -> 0\nErrorlevel=0\n") << Describe(run);
        EXPECT_EQ(run.err.find("[client] action 10 on  record 0\n") != std::string::npos, debug)
            << Describe(run);
        if (!debug) {
            EXPECT_EQ(run.err, "") << Describe(run);
        }
    }
}

} // namespace
