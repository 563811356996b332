// The drawing-file type of files on disk: by extension, then by the release mark of the file's
// start.
#include "script/drawing_file_type.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(DrawingFileType, ExtensionThenReleaseMark) {
    std::filesystem::create_directories("sub/folder.dwg");
    testsupport::WriteFile("sub/r2000.dwg", "AC1015" + std::string(20, '\0'));
    testsupport::WriteFile("sub/r2004.DWG", "AC1018 drawing data");
    testsupport::WriteFile("sub/r2007.bak", "AC1021 drawing data");
    testsupport::WriteFile("sub/r14.dwgx", "AC1014 drawing data");
    testsupport::WriteFile("sub/short.dwg", "AC1015");
    testsupport::WriteFile("sub/plain.dwg", "no mark at the start");
    testsupport::WriteFile("sub/short.txt", "AC1012");
    testsupport::WriteFile("sub/text.txt", "a text file, long enough");
    testsupport::WriteFile("sub/lower.txt", "ac1012 lower case mark");
    testsupport::WriteFile("sub/noext", "AC1015 drawing data");
    struct Case {
        const char* path;
        const char* want;
    };
    const Case kCases[] = {
        {"sub/r2000.dwg", "AC15"},
        {"sub\\r2004.DWG", "AC18"},
        {"sub/r2007.bak", "AC21"},
        {"sub/r14.dwgx", "AC14"},
        // Too short or unreadable files and files without a mark keep the extension's code.
        {"sub/short.dwg", "KRTX"},
        {"sub/plain.dwg", "KRTX"},
        {"sub/missing.dwg", "KRTX"},
        {"sub/folder.dwg", "KRTX"},
        {"sub/short.txt", "0000"},
        {"sub/text.txt", "0000"},
        {"sub/lower.txt", "0000"},
        // Without extension the file is not read.
        {"sub/noext", "0000"},
        {"", "0000"},
        {nullptr, "0000"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(getFileType(c.path), c.want);
    }
}

} // namespace
