// The demonstration's conditions section, run as the client program runs it: the demo document's
// fields shown without the blanks that pad them, then each condition with its value.
#include "client_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DemoConditions, FieldsAndConditions) {
    const clienttest::ClientRun run = clienttest::RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << clienttest::Describe(run);
    const std::string conditions = clienttest::DemoSection(run.out, "Conditions");
    for (const char* line : {
             "record of folder DEMO_DOCUMENT:\n",
             "  TITLE = [Conditions handbook]\n",
             "  PRICE = [24.50]\n",
             "  RELEASED = [20090114]\n",
             "  fieldexist(\"PRICE\") && fieldlen(\"TITLE\") >= 40  ->  TRUE  (condition check "
             "1)\n",
             "  PRICE >> 2  ->  syntax error 1020: unknown or unexpected Token\n",
         })
        EXPECT_NE(conditions.find(line), std::string::npos) << line << "\n" << conditions;
}

} // namespace
