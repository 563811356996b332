// Test entry point: every test program runs in a fresh temporary working directory, since the
// system writes its logs and files into the current directory.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testsupport::TempDir work;
    std::filesystem::current_path(work.path());
    const int result = RUN_ALL_TESTS();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    return result;
}
