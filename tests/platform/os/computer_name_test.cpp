#include "platform/os/computer_name.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The computer is named by COMPUTERNAME of the process environment; without one, or with a blank
// one, by the host name.
TEST(ComputerName, IsComputerNameElseTheHostName) {
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string longName(300, 'n');
    struct Case {
        const char* variable; // null: unset
        std::string want;
    } const kCases[] = {
        {nullptr, host}, {"hostA", "hostA"}, {"  ", host}, {"", host}, {longName.c_str(), longName},
    };
    for (const Case& c : kCases) {
        if (c.variable != nullptr)
            setenv("COMPUTERNAME", c.variable, 1);
        else
            unsetenv("COMPUTERNAME");
        EXPECT_EQ(platform::os::ComputerName(), c.want) << (c.variable ? c.variable : "(unset)");
    }
    unsetenv("COMPUTERNAME");
}

} // namespace
