// A condition that calls a function of the database engine's own, which the personalities'
// servers do not have, run as the client program runs it on a demo database of each
// personality: the loop that deletes fails and deletes nothing, and a listing fails naming the
// function.
#include "client_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using clienttest::Describe;
using clienttest::kDemoPassword;
using clienttest::RunAsDemo;

TEST(ClientEngineFunctionsTest, AConditionCallingAnEngineFunctionFailsAndChangesNothing) {
    for (const bool oracle : {false, true}) {
        const std::string personality = oracle ? "Oracle" : "MS SQL";
        std::filesystem::remove_all(clienttest::DemoDatabaseFolder());
        clienttest::MakeDemoDatabase(kDemoPassword, oracle);
        for (const char* condition : {"NAME = 'Delete demo' AND typeof(NAME) IS NOT NULL",
                                      "NAME = 'Delete demo' AND quote(S_NOTE) IS NOT NULL"}) {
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
        const clienttest::ClientRun listing =
            RunAsDemo({"select", "ELEMENT", "printf('%d', QELKEY) IS NOT NULL"}, kDemoPassword);
        EXPECT_NE(listing.status, 0) << personality << "\n" << Describe(listing);
        EXPECT_NE((listing.out + listing.err).find("function printf"), std::string::npos)
            << personality << "\n"
            << Describe(listing);
    }
}

} // namespace
