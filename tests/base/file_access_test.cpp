#include "base/file_access.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

TEST(FileAccess, ModesOnFilesAndDirectories) {
    testsupport::WriteFile("plain.txt", "x");
    testsupport::WriteFile("readonly.txt", "x");
    std::filesystem::permissions("readonly.txt", std::filesystem::perms::owner_read);
    std::filesystem::create_directory("dir");
    testsupport::WriteFile("dir/inner.txt", "x");
    // root may write to any file whatever its mode bits, so the read-only cases only hold for
    // other users.
    const bool root = geteuid() == 0;

    struct Case {
        const char* path;
        int mode;
        int want;
    };
    const Case kCases[] = {
        {"plain.txt", 0, 0},
        {"plain.txt", 1, 0},
        {"plain.txt", 2, 0},
        {"plain.txt", 3, 0},
        {"readonly.txt", 0, 0},
        {"readonly.txt", 1, 0},
        {"readonly.txt", 2, root ? 0 : -1},
        {"readonly.txt", 3, root ? 0 : -1},
        {"dir", 0, 0},
        {"dir\\inner.txt", 1, 0}, // "\" is a separator
        {"dir\\missing.txt", 0, -1},
        {"missing.txt", 0, -1},
        {"missing.txt", 1, -1},
        {"plain.txt", 4, -1},
        {"plain.txt", -1, -1},
        {nullptr, 0, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.path ? c.path : "(null)") << " mode " << c.mode);
        EXPECT_EQ(f_access(c.path, c.mode), c.want);
    }
}

} // namespace
