// The loader of the archive library: the search along its caller's lists, the library kept for
// the process, and what a failed load reports.
#include "platform/vtlzip/vtlzip_loader.h"

#include "platform/os/own_module.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using Outcome = platform::vtlzip::ArchiveLibrary::Outcome;

std::string ModuleFolder() {
    return fs::path(platform::os::OwnModuleFile()).parent_path().string();
}

TEST(VtlZipLoader, SearchesTheListsAndKeepsTheLibraryForTheProcess) {
    const std::string lists = "no/such/folder; " + ModuleFolder();
    const platform::vtlzip::ArchiveLibrary loaded =
        platform::vtlzip::LoadArchiveLibrary(lists.c_str(), "/usr/bin:/bin");
    ASSERT_EQ(loaded.outcome, Outcome::kLoaded) << loaded.errorText;
    EXPECT_EQ(loaded.path, ModuleFolder() + "/vtlzip.so");
    EXPECT_NE(loaded.zip, nullptr);
    EXPECT_NE(loaded.unzip, nullptr);
    // Kept: no second search.
    const platform::vtlzip::ArchiveLibrary again =
        platform::vtlzip::LoadArchiveLibrary(nullptr, nullptr);
    EXPECT_EQ(again.outcome, Outcome::kLoaded);
    EXPECT_EQ(again.path, loaded.path);
    EXPECT_EQ(again.zip, loaded.zip);
}

TEST(VtlZipLoader, FindsItAlongThePathAndInTheCurrentFolder) {
    const std::string path = "/usr/bin:" + ModuleFolder();
    EXPECT_EQ(platform::vtlzip::LoadArchiveLibrary("", path.c_str()).path,
              ModuleFolder() + "/vtlzip.so");
}

TEST(VtlZipLoader, AFailedLoadIsReportedAndNotKept) {
    EXPECT_EQ(platform::vtlzip::LoadArchiveLibrary("no/such", "/usr/bin").outcome,
              Outcome::kNotFound);
    testsupport::WriteFile("vtlzip.so", "no library\n");
    const platform::vtlzip::ArchiveLibrary junk =
        platform::vtlzip::LoadArchiveLibrary(ModuleFolder().c_str(), nullptr);
    EXPECT_EQ(junk.outcome, Outcome::kNotLoadable);
    EXPECT_EQ(junk.path, "vtlzip.so"); // the name itself comes first
    EXPECT_EQ(junk.error, static_cast<DWORD>(ENOEXEC));
    EXPECT_NE(junk.errorText.find("vtlzip.so"), std::string::npos) << junk.errorText;
    fs::remove("vtlzip.so");
    EXPECT_EQ(platform::vtlzip::LoadArchiveLibrary(ModuleFolder().c_str(), nullptr).outcome,
              Outcome::kLoaded);
}

// The file of a system library this process has loaded (it has neither entry).
std::string SomeSystemLibrary() {
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("libm.so") != std::string::npos)
                *static_cast<std::string*>(data) = name;
            return 0;
        },
        &found);
    return found;
}

TEST(VtlZipLoader, ALibraryWithoutTheEntriesIsLoadedWithoutThem) {
    const std::string system = SomeSystemLibrary();
    ASSERT_FALSE(system.empty());
    fs::create_symlink(system, "vtlzip.so");
    const platform::vtlzip::ArchiveLibrary other =
        platform::vtlzip::LoadArchiveLibrary(nullptr, nullptr);
    EXPECT_EQ(other.outcome, Outcome::kLoaded);
    EXPECT_EQ(other.zip, nullptr);
    EXPECT_EQ(other.unzip, nullptr);
    // Not kept: the next call searches again.
    fs::remove("vtlzip.so");
    EXPECT_EQ(platform::vtlzip::LoadArchiveLibrary(nullptr, nullptr).outcome, Outcome::kNotFound);
}

} // namespace
