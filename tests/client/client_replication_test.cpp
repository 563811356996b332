// Replication as the console client's demonstration shows it: routes and next sites of its site
// tree, the own site's key, a file-information text written and read back, and the states of its
// documents at site B.
#include "client_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using clienttest::Describe;
using clienttest::RunClient;

TEST(ClientReplication, TheDemonstrationShowsSitesFileInformationAndStates) {
    const clienttest::ClientRun run = RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::string section = clienttest::DemoSection(run.out, "Replication");
    for (const char* line : {
             "route of B: B -> A -> ROOT\n",
             "from B to C the next site is A\n",
             "from A to B the next site is B\n",
             "from ROOT to B the next site is A\n",
             "from B to B the next site is B\n",
             "the session at site B: LOCATION_QELKEY=503 (read-only)\n",
             "FileInfoUpdate -> true\n",
             "its site link now holds: (B) (0=1231936000 52431) (1=0 0) (2=0 0) (3=0 0) (4=0 0) "
             "(5=0 0) (6=0 0) (7=0 0) (8=0 0) (9=0 0)\n",
             "read back, B's copy is current: true\n",
             "document 1001: state 0 \"Original an diesem Standort\", icon ReplState0.ico\n",
             "document 1002: state 2 \"Kopie an diesem Standort aktuell\", icon ReplState2.ico\n",
             "document 1003: state 4 \"Kopie an diesem Standort veraltet\", icon ReplState4.ico\n",
             "document 1004: state 3 \"Unterwegs zu diesem Standort\", icon ReplState3.ico\n",
             "document 1005: state 1 \"Nicht an diesen Standort repliziert\", icon "
             "ReplState1.ico\n",
         })
        EXPECT_NE(section.find(line), std::string::npos) << line << "\n" << section;
}

} // namespace
