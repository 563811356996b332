#include "platform/os/current_dir.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(CurrentDir, GetReportsTheDirectoryOrTheRoomNeeded) {
    const std::string current = std::filesystem::current_path().string();
    char buffer[4096];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), current.size());
    EXPECT_EQ(std::string(buffer), current);

    char small[4] = "abc";
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), current.size() + 1);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), current.size() + 1);
}

TEST(CurrentDir, SetChangesTheDirectoryAndRefusesMissingOnes) {
    testsupport::TempDir other;
    const auto before = std::filesystem::current_path();

    EXPECT_FALSE(SetCurrentDirectoryA(other.file("missing").c_str()));
    EXPECT_FALSE(SetCurrentDirectoryA(nullptr));
    EXPECT_EQ(std::filesystem::current_path(), before);

    ASSERT_TRUE(SetCurrentDirectoryA(other.path().c_str()));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), other.path()));
    std::filesystem::current_path(before);
}

} // namespace
