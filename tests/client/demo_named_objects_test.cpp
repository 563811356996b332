// The demonstration's text-list and named-objects sections, run as the client program runs them:
// a built-in list, a database list sorted by its expression and a configuration list; a named
// selection filled, substituted and dumped, a named record inserted, and a client's record kept
// under a generated name through the session's client interface.
#include "client_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DemoNamedObjects, TextListsAndNamedObjectsSections) {
    const clienttest::ClientRun run = clienttest::RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << clienttest::Describe(run);
    const std::string lists = clienttest::DemoSection(run.out, "Text lists");
    for (const char* line : {
             "GetTextListFromID(\"DENYLOGIN\"):\n  \" |derive from group\"\n"
             "  \"0|Web + Local\"\n",
             "  \"3|no login\"\n  \"\"\n",
             "GetTextListFromID(\"DB:DEMO_DOCUMENT,TITLE,PRICE>1 ORDER BY TITLE\"):\n"
             "  \"Pump\"\n  \"Valve\"\n",
             "GetTextListFromID(\"CFG:Root,Folders,Description\"):\n",
             "  \"Demo folder of drawings\"\n",
         })
        EXPECT_NE(lists.find(line), std::string::npos) << line << "\n" << lists;

    const std::string named = clienttest::DemoSection(run.out, "Named objects");
    for (const char* line : {
             "#(selection:Dear)  ->  2\n",
             "#(selectioninfo Dear first: #(TITLE))  ->  first: Valve\n",
             "  SelectionID                Size Table\n",
             "  Dear                          2 DEMO_DOCUMENT\n",
             "  Empty                         0 DEMO_DOCUMENT\n",
             "Set TITLE and PRICE, Insert -> 0\n",
             " TITLE=Gear PRICE=7.50\n",
             "CopyToNamedRecord -> S_OK, name ___RECORD_1\n",
             "GetNamedRecord(\"___RECORD_1\") -> the given record, TITLE=A client's record\n",
         })
        EXPECT_NE(named.find(line), std::string::npos) << line << "\n" << named;
}

} // namespace
