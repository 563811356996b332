// A condition that writes an operator or literal of the database engine's own language, or a
// value where the servers want a predicate, which the personalities' servers do not have, run as
// the client program runs it on a demo database of each personality: the loop that deletes fails
// and deletes nothing.
#include "client_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using clienttest::Describe;
using clienttest::kDemoPassword;
using clienttest::RunAsDemo;

TEST(ClientEngineFormsTest, AConditionWritingAnEngineOperatorFailsAndDeletesNothing) {
    for (const bool oracle : {false, true}) {
        const std::string personality = oracle ? "Oracle" : "MS SQL";
        std::filesystem::remove_all(clienttest::DemoDatabaseFolder());
        clienttest::MakeDemoDatabase(kDemoPassword, oracle);
        // Under the engine's meaning each condition holds for the row "Delete demo" (a key
        // column alone for every row).
        for (const char* condition : {"NAME IS 'Delete demo'", "NAME = 'Delete demo' AND TRUE",
                                      "QELKEY", "QELKEY AND NAME = 'Delete demo'"}) {
            SCOPED_TRACE(personality + ": " + condition);
            const clienttest::ClientRun run = RunAsDemo(
                {"call", "___ShellnoSubst",
                 std::string("___ForAllRela(db=ELEMENT \"") + condition + "\" ___DeleteRecord 2)"},
                kDemoPassword);
            EXPECT_EQ(run.out.find("___ShellnoSubst -> 0\n"), std::string::npos) << Describe(run);
            const clienttest::ClientRun kept =
                RunAsDemo({"select", "ELEMENT", "NAME = 'Delete demo'"}, kDemoPassword);
            EXPECT_NE(kept.out.find("\n1 record\n"), std::string::npos) << Describe(kept);
        }
    }
}

} // namespace
