// The demonstration's element-links section, run as the client program runs it: the demo's link
// table (its names without the blanks that pad them), a link made, and a link with itself and a
// cycle refused.
#include "client_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DemoLinks, ElementLinksSection) {
    const clienttest::ClientRun run = clienttest::RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << clienttest::Describe(run);
    const std::string links = clienttest::DemoSection(run.out, "Element links");
    for (const char* line : {
             "the link table (LinkTable::Dump):\n \t  1\t\"DEMO.XREF.ITEM\" <- \t\"DEMO.ITEM\"(9) "
             "+ "
             "\t\"DEMO.ITEM\"(9)\tP\"CHILD_QELKEY\"\tC\"PARENT_QELKEY\"\tT\"XREF_ELEMENT\"\n",
             "(\"Link demo 2\") -> 0  linked below it\n",
             "(\"Link demo 1\") -> 4  not with itself\n",
             "(\"Link demo 1\") -> 6  refused: it would be its own ancestor\n",
             "XREF_ELEMENT holds 1 row(s) of the demo user:\n",
             ", DEMO.XREF.ITEM, owner demo (DEMO)\n",
         })
        EXPECT_NE(links.find(line), std::string::npos) << line << "\n" << links;
}

} // namespace
