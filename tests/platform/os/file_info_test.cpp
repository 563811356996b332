// The read-only attribute of files: cleared and set through the owner's write permission alone,
// and refused on a file of another user.
#include "platform/os/file_info.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t Mode(const char* path) {
    struct stat st {};
    stat(path, &st);
    return st.st_mode & 07777;
}

TEST(FileInfo, ReadOnlyAttributeIsTheOwnersWritePermission) {
    testsupport::WriteFile("a.txt", "x");
    struct Case {
        mode_t before;
        bool readOnly;
        mode_t after;
    };
    const Case kCases[] = {
        {0664, true, 0464},  {0464, false, 0664}, {0444, false, 0644},
        {0644, false, 0644}, {0755, true, 0555},  {0400, true, 0400},
    };
    for (const Case& c : kCases) {
        chmod("a.txt", c.before);
        EXPECT_TRUE(platform::os::SetReadOnlyAttribute("a.txt", c.readOnly))
            << std::oct << c.before;
        EXPECT_EQ(Mode("a.txt"), c.after) << std::oct << c.before;
        platform::os::FileData data;
        ASSERT_TRUE(platform::os::GetFileData("a.txt", data));
        EXPECT_EQ((data.attributes & platform::os::kAttributeReadOnly) != 0, c.readOnly);
    }
    EXPECT_FALSE(platform::os::SetReadOnlyAttribute("missing.txt", false));
    EXPECT_FALSE(platform::os::SetReadOnlyAttribute(nullptr, false));
}

TEST(FileInfo, AnotherUsersFileKeepsItsAttribute) {
    testsupport::WriteFile("theirs.txt", "x");
    chmod("theirs.txt", 0444);
    chmod(".", 0755);
    EXPECT_EQ(testsupport::RunUnprivileged(
                  [] { return platform::os::SetReadOnlyAttribute("theirs.txt", false) ? 1 : 0; }),
              geteuid() == 0 ? 0 : 1);
    EXPECT_EQ(Mode("theirs.txt"), geteuid() == 0 ? 0444 : 0644);
}

} // namespace
