// The console client links the demo's drawings "Link demo 1" and "Link demo 2" through
// "___LinkElement", run as a program against a fresh demo database: the link is made once, with
// the demo user as its owner, and the call the other way round is refused as a cycle.
#include "client_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;

class ClientLinksTest : public clienttest::DemoDatabaseTest {
protected:
    // The lines of "vantrel select XREF_ELEMENT" for the links of the demo user (the demo's part
    // structure has links of its own) after its head line.
    std::vector<std::string> XrefLines() {
        const ClientRun run = AsDemo({"select", "XREF_ELEMENT", "OWNER = 'demo'"});
        EXPECT_EQ(run.status, 0) << Describe(run);
        std::vector<std::string> lines;
        for (size_t start = run.out.find('\n') + 1, end; start < run.out.size(); start = end + 1) {
            end = run.out.find('\n', start);
            lines.push_back(run.out.substr(start, end - start));
        }
        return lines;
    }
};

TEST_F(ClientLinksTest, LinkTheDemosDrawingsOnceAndRefuseTheCycle) {
    const std::string first = clienttest::DemoElementKey("Link demo 1", clienttest::kDemoPassword);
    const std::string second = clienttest::DemoElementKey("Link demo 2", clienttest::kDemoPassword);
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, second);

    const ClientRun linked = AsDemo({"--key", first, "call", "___LinkElement", "QELKEY=" + second});
    EXPECT_EQ(linked.status, 0) << Describe(linked);
    EXPECT_EQ(linked.out, "___LinkElement -> 0\nErrorlevel=0\n") << Describe(linked);
    const std::vector<std::string> rows = XrefLines();
    ASSERT_GE(rows.size(), 2u) << Describe(AsDemo({"select", "XREF_ELEMENT"}));
    EXPECT_EQ(rows.back(), "1 record");
    EXPECT_NE(rows[0].find("\tDEMO.XREF.ITEM\t"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("\tdemo\tDEMO\t"), std::string::npos) << rows[0];

    const ClientRun refused =
        AsDemo({"--key", second, "call", "___LinkElement", "QELKEY=" + first});
    EXPECT_EQ(refused.out, "___LinkElement -> 6\nErrorlevel=6\n") << Describe(refused);
    EXPECT_EQ(XrefLines(), rows);
}

} // namespace
