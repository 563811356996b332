#include "platform/os/module_path.h"

#include "support/disk_names.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// The program's file as the system names it.
std::string ExePath() {
    char path[PATH_MAX + 1] = {};
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    return n > 0 ? testsupport::SystemNameOf(std::string(path, static_cast<size_t>(n)))
                 : std::string();
}

std::string PathOf(HMODULE module) {
    char buffer[PATH_MAX + 1];
    const DWORD n = GetModuleFileNameA(module, buffer, sizeof buffer);
    EXPECT_EQ(n, std::strlen(buffer));
    return n ? std::string(buffer, n) : std::string();
}

// The module library's own file, as the loader maps it.
Dl_info LibraryInfo() {
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&GetModuleFileNameA), &info), 0);
    return info;
}

TEST(ModulePath, NullModuleIsTheExecutable) {
    ASSERT_FALSE(ExePath().empty());
    EXPECT_EQ(PathOf(nullptr), ExePath());
}

TEST(ModulePath, LibraryByBaseAddressAndByDlopenHandle) {
    const Dl_info info = LibraryInfo();
    char real[PATH_MAX];
    ASSERT_NE(realpath(info.dli_fname, real), nullptr);
    const std::string named = testsupport::SystemNameOf(real);

    const std::string by_base = PathOf(info.dli_fbase);
    EXPECT_EQ(by_base, named);
    EXPECT_TRUE(by_base.ends_with("/libvantrel.so")) << by_base;

    void* handle = dlopen(real, RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(PathOf(handle), named);
    dlclose(handle);

    void* main_handle = dlopen(nullptr, RTLD_LAZY);
    EXPECT_EQ(PathOf(main_handle), ExePath());
}

TEST(ModulePath, UnknownModuleGivesZero) {
    int not_a_module = 0;
    char buffer[64] = "untouched";
    EXPECT_EQ(GetModuleFileNameA(&not_a_module, buffer, sizeof buffer), 0u);
}

TEST(ModulePath, LongPathIsCutAndTerminated) {
    const std::string full = ExePath();
    ASSERT_GT(full.size(), 5u);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 6), 6u);
    EXPECT_EQ(std::string(buffer), full.substr(0, 5));
    EXPECT_EQ(buffer[6], 'x');
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 0), 0u);
}

} // namespace
