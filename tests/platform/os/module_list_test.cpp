#include "platform/os/module_list.h"

#include "support/disk_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

TEST(ModuleList, ListsTheExecutableFirstThenItsLibraries) {
    const std::vector<std::string> modules = platform::os::LoadedModulePaths();
    ASSERT_GE(modules.size(), 3u);
    EXPECT_EQ(modules[0],
              testsupport::SystemNameOf(std::filesystem::read_symlink("/proc/self/exe")));
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(), [](const std::string& path) {
        return path.ends_with("/libvantrel.so");
    }));
    for (const std::string& path : modules) {
        EXPECT_EQ(path.front(), '/') << path; // full paths of files only (no vdso)
        EXPECT_TRUE(std::filesystem::exists(testsupport::DiskPathOf(path))) << path;
    }
}

} // namespace
