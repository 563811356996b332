#include "base/cur_dir_keeper.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

TEST(CurDirKeeper, RestoresTheDirectoryAtScopeEndAndOnException) {
    const auto start = std::filesystem::current_path();
    testsupport::TempDir other;
    {
        CurDirKeeper keeper;
        std::filesystem::current_path(other.path());
    }
    EXPECT_EQ(std::filesystem::current_path(), start);

    EXPECT_THROW(
        {
            CurDirKeeper keeper;
            std::filesystem::current_path(other.path());
            throw std::runtime_error("dialog failed");
        },
        std::runtime_error);
    EXPECT_EQ(std::filesystem::current_path(), start);
}

} // namespace
