#include "platform/os/computer_name.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace {

TEST(ComputerName, IsTheHostName) {
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string expected = host;

    char buffer[HOST_NAME_MAX + 1];
    DWORD size = sizeof buffer;
    ASSERT_TRUE(GetComputerNameA(buffer, &size));
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(size, expected.size());
}

TEST(ComputerName, TooSmallBufferAsksForTheRoomNeeded) {
    char buffer[HOST_NAME_MAX + 1];
    DWORD size = sizeof buffer;
    ASSERT_TRUE(GetComputerNameA(buffer, &size));
    const DWORD length = size;

    char small[HOST_NAME_MAX + 1] = "untouched";
    size = length; // no room for the NUL
    EXPECT_FALSE(GetComputerNameA(small, &size));
    EXPECT_EQ(size, length + 1);
    EXPECT_STREQ(small, "untouched");
}

} // namespace
