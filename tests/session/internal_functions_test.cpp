/*
 * Checks what a session answers for internal function names it does not know, and what its dump of
 * those functions leaves on disk. Both tests create a session of their own, and the dump works
 * with files in the current directory.
 */
#include "session/vantrel_user.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(InternalFunctions, UnknownNamesGetTheFunctionListsAnswers) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    EXPECT_EQ(session->DispatchFunction(nullptr, "any", "arg", "text"), -117);
    EXPECT_FALSE(session->FunctionExists(nullptr, "any"));
    EXPECT_EQ(session->CallInternalFunction(nullptr, "any", nullptr, nullptr), 99);
    EXPECT_FALSE(session->FindInternalFunction("any"));
    EXPECT_EQ(session->CheckInternalFunctionCondition(nullptr, "any", 0), -117);
}

TEST(InternalFunctions, DumpWritesTheHeaderAndTheConditionFunctions) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    // Filled first, so that the header found at offset 0 shows that a dump replaces the old
    // content instead of appending to it.
    std::ofstream("dump.txt") << "replaced";
    ASSERT_EQ(session->DumpFunctions("dump.txt"), 0);
    std::ifstream in("dump.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string dump = text.str();
    EXPECT_EQ(dump.rfind("\ninternal functions \n", 0), 0u) << dump.substr(0, 80);
    EXPECT_GT(dump.size(), std::string("\ninternal functions \n").size())
        << "the condition functions follow";

    EXPECT_EQ(session->DumpFunctions("no/such/dir/dump.txt"), -1);
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 0), 1);
}

} // namespace
