#include "platform/os/process_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ProcessEnvironment, ExpandsKnownNamesAndKeepsTheRest) {
    setenv("PE_A", "alpha", 1);
    setenv("PE_EMPTY", "", 1);
    struct Case {
        const char* in;
        const char* want;
    };
    const Case kCases[] = {
        {"%PE_A%/bin", "alpha/bin"},
        {"x%PE_A%y%PE_A%z", "xalphayalphaz"},
        {"%pe_a%", "%pe_a%"},
        {"%PE_NONE%!", "%PE_NONE%!"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"[%PE_EMPTY%]", "[]"},
        {"", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        char out[64] = {};
        const DWORD needed = ExpandEnvironmentStringsA(c.in, out, sizeof out);
        EXPECT_EQ(std::string(out), c.want);
        EXPECT_EQ(needed, std::string(c.want).size() + 1);
    }
}

TEST(ProcessEnvironment, TellsTheRoomNeededWhenTheBufferIsTooSmall) {
    setenv("PE_A", "alpha", 1);
    char out[4] = {'k', 'e', 'p', 't'};
    EXPECT_EQ(ExpandEnvironmentStringsA("%PE_A%", out, sizeof out), 6u);
    EXPECT_EQ(std::string(out, 4), "kept");
    EXPECT_EQ(ExpandEnvironmentStringsA("%PE_A%", nullptr, 0), 6u);
    EXPECT_EQ(ExpandEnvironmentStringsA(nullptr, out, sizeof out), 0u);
}

TEST(ProcessEnvironment, SetsVariablesForLaterReaders) {
    ASSERT_TRUE(platform::os::SetProcessVariable("PE_SET", "a:b"));
    EXPECT_STREQ(std::getenv("PE_SET"), "a:b");
    EXPECT_FALSE(platform::os::SetProcessVariable("", "x"));
    EXPECT_FALSE(platform::os::SetProcessVariable("PE=X", "x"));
    EXPECT_EQ(std::getenv("PE"), nullptr);
}

} // namespace
