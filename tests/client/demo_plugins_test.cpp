// The demonstration's plug-in section, run as the client program runs it: the sample library's
// function receives the substituted argument, and the sample assembly's function substitutes it
// through its callback object; both give the length of the demo user's name.
#include "client_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DemoPlugins, BothSampleFunctionsSeeTheSubstitutedArgument) {
    const clienttest::ClientRun run = clienttest::RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << clienttest::Describe(run);
    const std::string section = clienttest::DemoSection(run.out, "Plug-ins");
    EXPECT_NE(section.find("DllSampleLength(\"$(USERID)\") gives 4\n"), std::string::npos)
        << section;
    EXPECT_NE(section.find("NetSampleLength(\"$(USERID)\") gives 4\n"), std::string::npos)
        << section;
}

} // namespace
