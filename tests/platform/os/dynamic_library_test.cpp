#include "platform/os/dynamic_library.h"

#include "platform/os/last_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DynamicLibrary, ANameEndingInDllStandsForOneEndingInSo) {
    struct Case {
        const char* name;
        const char* file;
    };
    const Case kCases[] = {
        {"vtlsample.dll", "vtlsample.so"},
        {"dir/x.DLL", "dir/x.so"},
        {"x.Dll", "x.so"},
        {"x.so", "x.so"},
        {"x.dll.bak", "x.dll.bak"},
        {".dll", ".so"},
        {"dll", "dll"},
        {"", ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(platform::os::LibraryFileName(c.name), c.file) << c.name;
    EXPECT_EQ(platform::os::LibraryFileName(nullptr), "");
}

// A failed load leaves its code and the system's text; a library that loads gives its exports.
TEST(DynamicLibrary, LoadsAndFailures) {
    testsupport::WriteFile("junk.so", "no library\n");
    SetLastError(0);
    EXPECT_EQ(LoadLibrary("./missing.dll"), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_NE(platform::os::LoadLibraryErrorText().find("missing.so"), std::string::npos)
        << platform::os::LoadLibraryErrorText();
    SetLastError(0);
    EXPECT_EQ(LoadLibrary("./junk.dll"), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_NE(platform::os::LoadLibraryErrorText().find("junk.so"), std::string::npos)
        << platform::os::LoadLibraryErrorText();
    EXPECT_EQ(FreeLibrary(nullptr), FALSE);

    HMODULE libc = LoadLibrary("libc.so.6");
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(GetProcAddress(libc, "strlen"), nullptr);
    EXPECT_EQ(GetProcAddress(libc, "no_such_export_here"), nullptr);
    EXPECT_EQ(FreeLibrary(libc), TRUE);
}

} // namespace
