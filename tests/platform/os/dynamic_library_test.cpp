// Shared libraries in the Windows shape: the ".dll" name rule, the entries of a real library,
// and what a failed load leaves for GetLastError and the loader's text.
#include "platform/os/dynamic_library.h"

#include "platform/os/last_error.h"
#include "platform/os/own_module.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

// The archive library built beside the module, under its Windows name.
std::string ArchiveLibraryAsDll() {
    return (std::filesystem::path(platform::os::OwnModuleFile()).parent_path() / "vtlzip.DLL")
        .string();
}

TEST(DynamicLibrary, ADllNameStandsForTheSharedObject) {
    struct Case {
        const char* name;
        const char* want;
    };
    const Case kCases[] = {
        {"vtlzip.dll", "vtlzip.so"},
        {"dir/Plug.DLL", "dir/Plug.so"},
        {"x.Dll", "x.so"},
        {"lib.so", "lib.so"},
        {"a.dll.bak", "a.dll.bak"},
        {".dll", ".so"},
        {"dll", "dll"},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(platform::os::LibraryFileName(c.name), c.want) << (c.name ? c.name : "(null)");
}

TEST(DynamicLibrary, LoadsFindsAndFreesALibrary) {
    HMODULE library = LoadLibrary(ArchiveLibraryAsDll().c_str());
    ASSERT_NE(library, nullptr) << platform::os::LastLoadErrorText();
    using Entry = int (*)(const char*);
    const auto zip = reinterpret_cast<Entry>(GetProcAddress(library, "vtlshzip1"));
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip(""), -2); // no archive
    EXPECT_EQ(GetProcAddress(library, "no_such_entry"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
    EXPECT_EQ(GetProcAddress(library, nullptr), nullptr);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(GetProcAddress(nullptr, "vtlshzip1"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBADF));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(DynamicLibrary, AFailedLoadKeepsItsCodeAndText) {
    testsupport::WriteFile("junk.so", "this is no library\n");
    struct Case {
        const char* name;
        DWORD code;
    };
    const Case kCases[] = {
        {"./missing.dll", ENOENT},
        {"./junk.dll", ENOEXEC}, // a file the loader reads but cannot use
        {"", ENOENT},
    };
    for (const Case& c : kCases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(c.name), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.code) << c.name;
        EXPECT_FALSE(platform::os::LastLoadErrorText().empty()) << c.name;
    }
    LoadLibrary("./missing.dll");
    EXPECT_NE(platform::os::LastLoadErrorText().find("missing.so"), std::string::npos)
        << platform::os::LastLoadErrorText();
}

} // namespace
