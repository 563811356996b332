#include "platform/os/file_copy.h"

#include "support/fault_write.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::os::CopyFileContents;
using testsupport::ReadFile;
using testsupport::WriteFile;

int FilesIn(const fs::path& dir) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++count;
    return count;
}

// A source of three and a half pieces of the copy's 64 KiB, so that a fault can hit each write,
// in a folder of its own beside the target's.
class FileCopyFaults : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_from.path() / "in");
        WriteFile(m_source, std::string(3 * 65536 + 1000, 's'));
        chmod(m_source.c_str(), 0640);
    }
    void CheckOldTarget(const std::string& what) {
        EXPECT_EQ(ReadFile(m_target), "old target") << what;
        EXPECT_EQ(FilesIn(m_to.path()), 1) << what;
    }

    testsupport::TempDir m_from;
    testsupport::TempDir m_to;
    const std::string m_source = m_from.file("in/source.bin");
    const std::string m_target = m_to.file("target.bin");
};

// A failed write or a full disk at any of the copy's writes leaves the old target whole and no
// temporary file, and is answered with its errno; the whole copy then takes the source's time and
// keeps the target's mode, and a target that may not be written is refused.
TEST_F(FileCopyFaults, AFaultAtEachWriteKeepsTheOldTarget) {
    for (const int error : {ENOSPC, EIO}) {
        for (int nth = 1; nth <= 4; ++nth) {
            WriteFile(m_target, "old target");
            testsupport::FaultWrite fault(m_to.path().string());
            fault.FailFrom(nth, error);
            EXPECT_EQ(CopyFileContents(m_source.c_str(), m_target.c_str()), error)
                << "write " << nth;
            CheckOldTarget("write " + std::to_string(nth));
        }
    }
    ASSERT_EQ(CopyFileContents(m_source.c_str(), m_target.c_str()), 0);
    EXPECT_EQ(ReadFile(m_target), ReadFile(m_source));
    struct stat source {};
    struct stat target {};
    ASSERT_EQ(stat(m_source.c_str(), &source), 0);
    ASSERT_EQ(stat(m_target.c_str(), &target), 0);
    EXPECT_EQ(target.st_mode & 0777, 0644u);
    EXPECT_EQ(target.st_mtim.tv_sec, source.st_mtim.tv_sec);
    EXPECT_EQ(target.st_mtim.tv_nsec, source.st_mtim.tv_nsec);

    // A target that may not be written stays, as it did when the copy wrote into it.
    WriteFile(m_target, "old target");
    chmod(m_target.c_str(), 0444);
    chmod(m_source.c_str(), 0644);
    for (const fs::path& dir : {m_from.path(), m_from.path() / "in", m_to.path()})
        chmod(dir.c_str(), 0777);
    EXPECT_EQ(testsupport::RunUnprivileged(
                  [&] { return CopyFileContents(m_source.c_str(), m_target.c_str()); }),
              EACCES);
    CheckOldTarget("read-only");
}

// A copy killed at any of its writes leaves the old target whole, and nothing beside it.
TEST_F(FileCopyFaults, AKillAtEachWriteKeepsTheOldTarget) {
    WriteFile(m_target, "old target");
    for (int nth = 1; nth <= 4; ++nth) {
        const pid_t child = fork();
        if (child == 0) {
            testsupport::FaultWrite fault(m_to.path().string());
            fault.EndProcessAt(nth, 9);
            _exit(CopyFileContents(m_source.c_str(), m_target.c_str()) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 9) << "write " << nth;
        CheckOldTarget("write " + std::to_string(nth));
    }
}

// A new target is made with the source's mode, less the umask (as a new file of any other writer
// is); a target there keeps its own mode and its access control list, whatever the source's (a
// private file never becomes readable by others).
TEST(FileCopy, ATargetThereKeepsItsModeAndAccessList) {
    testsupport::TempDir dir;
    const std::string source = dir.file("pub.txt");
    const std::string target = dir.file("priv.txt");
    // user::rw- user:1000:rw- group::r-- mask::rw- other::---
    const std::string acl("\x02\0\0\0"
                          "\x01\0\x06\0\xff\xff\xff\xff"
                          "\x02\0\x06\0\xe8\x03\0\0"
                          "\x04\0\x04\0\xff\xff\xff\xff"
                          "\x10\0\x06\0\xff\xff\xff\xff"
                          "\x20\0\0\0\xff\xff\xff\xff",
                          44);
    struct Case {
        const char* name;
        int targetMode; // -1: no target
        bool withAcl;
        mode_t umask;
        mode_t want;
    };
    const Case kCases[] = {{"new", -1, false, 022, 0644},
                           {"new under a private umask", -1, false, 077, 0600},
                           {"private", 0600, false, 022, 0600},
                           {"shared by a list", 0660, true, 077, 0660}};
    const mode_t umaskBefore = umask(022);
    for (const Case& c : kCases) {
        umask(c.umask);
        WriteFile(source, "public");
        ASSERT_EQ(chmod(source.c_str(), 0666), 0);
        fs::remove(target);
        bool aclSet = false;
        if (c.targetMode >= 0) {
            WriteFile(target, "private");
            ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(c.targetMode)), 0);
            aclSet = c.withAcl && setxattr(target.c_str(), "system.posix_acl_access", acl.data(),
                                           acl.size(), 0) == 0;
        }
        ASSERT_EQ(CopyFileContents(source.c_str(), target.c_str()), 0) << c.name;
        EXPECT_EQ(ReadFile(target), "public") << c.name;
        struct stat status {};
        ASSERT_EQ(stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.want) << c.name;
        if (aclSet) {
            char value[256];
            const ssize_t length =
                getxattr(target.c_str(), "system.posix_acl_access", value, sizeof value);
            EXPECT_EQ(acl, std::string(value, length > 0 ? static_cast<size_t>(length) : 0))
                << c.name;
        }
    }
    umask(umaskBefore);
}

} // namespace
