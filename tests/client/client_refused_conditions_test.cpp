// Conditions the personalities' servers refuse, run as the client program runs them on a demo
// database of each personality: a function, operator or literal of the database engine's own
// language that the servers do not have, a value where the servers want a predicate, and an
// operator the server refuses for its operands' types. Under the engine's own meaning each would
// choose the record "Delete demo"; the loop that deletes fails and deletes nothing, and a listing
// fails with the server's reason.
#include "demo_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using clienttest::Describe;
using clienttest::kDemoPassword;

struct Case {
    const char* condition;
    // What the failed listing says under MS SQL and under Oracle; nullptr: any reason.
    const char* mssql_reason;
    const char* oracle_reason;
};

const std::vector<Case> kCases = {
    // Functions of the engine's own.
    {"NAME = 'Delete demo' AND typeof(NAME) IS NOT NULL", nullptr, nullptr},
    {"NAME = 'Delete demo' AND quote(S_NOTE) IS NOT NULL", nullptr, nullptr},
    {"NAME = 'Delete demo' AND printf('%d', QELKEY) IS NOT NULL", "function printf",
     "function printf"},
    // Operators and literals of the engine's own.
    {"NAME IS 'Delete demo'", nullptr, nullptr},
    {"NAME = 'Delete demo' AND TRUE", nullptr, nullptr},
    // A value where the servers want a predicate: under the engine's meaning a key column alone
    // holds for every record.
    {"QELKEY", "non-boolean type", "ORA-00920"},
    {"QELKEY AND NAME = 'Delete demo'", "non-boolean type", "ORA-00920"},
    // A comparison as a function's argument or an operand: the engine takes it for 1.
    {"NAME = 'Delete demo' AND ABS(QELKEY = 151) = 1", "Incorrect syntax near '='", "ORA-00907"},
    {"NAME = 'Delete demo' AND (QELKEY IN (151)) * 2 = 2", "near the keyword 'IN'", "ORA-00907"},
    {"NAME = 'Delete demo' AND QELKEY = 151 = 1", "Incorrect syntax near '='", "ORA-00933"},
    {"NAME = 'Delete demo' AND EXISTS (SELECT 1 FROM ELEMENT) IS NOT NULL",
     "near the keyword 'IS'", "ORA-00933"},
    // A name negated: the engine takes it for the number 0.
    {"NAME = 'Delete demo' AND -NAME = 0", "Operand data type varchar is invalid for minus",
     "ORA-01722"},
};

TEST(ClientRefusedConditionsTest, TheLoopFailsDeletesNothingAndTheListingSaysWhy) {
    for (const bool oracle : {false, true}) {
        const std::string personality = oracle ? "Oracle" : "MS SQL";
        std::filesystem::remove_all(clienttest::DemoDatabaseFolder());
        clienttest::MakeDemoDatabase(kDemoPassword, oracle);
        for (const Case& c : kCases) {
            SCOPED_TRACE(personality + ": " + c.condition);
            const clienttest::ClientRun run = clienttest::DeleteLoop(c.condition);
            EXPECT_FALSE(clienttest::AnsweredZero(run)) << Describe(run);
            const clienttest::ClientRun kept = clienttest::ListNamed("Delete demo");
            EXPECT_TRUE(clienttest::ListsOne(kept)) << Describe(kept);

            const clienttest::ClientRun listing =
                clienttest::RunAsDemo({"select", "ELEMENT", c.condition}, kDemoPassword);
            EXPECT_NE(listing.status, 0) << Describe(listing);
            const char* reason = oracle ? c.oracle_reason : c.mssql_reason;
            if (reason) {
                EXPECT_NE((listing.out + listing.err).find(reason), std::string::npos)
                    << Describe(listing);
            }
        }
    }
}

} // namespace
