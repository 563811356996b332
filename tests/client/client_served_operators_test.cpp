// A condition whose operator the server refuses for its operands' types, run as the client
// program runs it on a demo database of each personality: the loop that deletes fails and deletes
// nothing, and a listing fails with the server's reason, where the engine would have matched the
// record by its own meaning of the operator.
#include "client_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using clienttest::Describe;
using clienttest::kDemoPassword;
using clienttest::RunAsDemo;

TEST(ClientServedOperatorsTest, AnOperatorTheServerRefusesForItsOperandsFailsAndDeletesNothing) {
    for (const bool oracle : {false, true}) {
        const std::string personality = oracle ? "Oracle" : "MS SQL";
        std::filesystem::remove_all(clienttest::DemoDatabaseFolder());
        clienttest::MakeDemoDatabase(kDemoPassword, oracle);
        // A name negated: the engine takes it for the number 0.
        const std::string condition = "NAME = 'Delete demo' AND -NAME = 0";
        SCOPED_TRACE(personality + ": " + condition);
        const clienttest::ClientRun run =
            RunAsDemo({"call", "___ShellnoSubst",
                       "___ForAllRela(db=ELEMENT \"" + condition + "\" ___DeleteRecord 2)"},
                      kDemoPassword);
        EXPECT_EQ(run.out.find("___ShellnoSubst -> 0\n"), std::string::npos) << Describe(run);
        const clienttest::ClientRun kept =
            RunAsDemo({"select", "ELEMENT", "NAME = 'Delete demo'"}, kDemoPassword);
        EXPECT_NE(kept.out.find("\n1 record\n"), std::string::npos) << Describe(kept);

        const clienttest::ClientRun listing =
            RunAsDemo({"select", "ELEMENT", condition}, kDemoPassword);
        EXPECT_NE(listing.status, 0) << Describe(listing);
        const std::string reason = oracle ? "not served by this personality: - of text"
                                          : "Operand data type varchar is invalid for minus";
        EXPECT_NE((listing.out + listing.err).find(reason), std::string::npos) << Describe(listing);
    }
}

} // namespace
