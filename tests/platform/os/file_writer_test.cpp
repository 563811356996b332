#include "platform/os/file_writer.h"

#include "support/fault_rename.h"
#include "support/fault_sync.h"
#include "support/fault_write.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::os::AppendFileContents;
using platform::os::AppendingFile;
using platform::os::Existing;
using platform::os::Flush;
using platform::os::ReplaceFileContents;
using platform::os::ReplacingFile;
using testsupport::ReadFile;
using testsupport::WriteFile;

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

int FilesIn(const fs::path& dir) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++count;
    return count;
}

// The new contents, written in pieces of 1,000 bytes, so that a fault can hit each write.
const std::string kNew(5000, 'n');
int WriteInPieces(const std::string& path) {
    ReplacingFile file;
    if (const int error = file.Open(path.c_str()))
        return error;
    for (size_t at = 0; at < kNew.size(); at += 1000) {
        if (const int error = file.Write(kNew.substr(at, 1000)))
            return error;
    }
    return file.Commit();
}

TEST(FileWriterTest, KeepsModeAndLeavesNoTemporaryFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("private.ini");
    WriteFile(path, "old");
    ASSERT_EQ(0, chmod(path.c_str(), 0600));
    ASSERT_EQ(0, ReplaceFileContents(path.c_str(), "new contents"));
    EXPECT_EQ("new contents", ReadFile(path));
    EXPECT_EQ(0600u, ModeOf(path));
    EXPECT_EQ(1, FilesIn(dir.path()));
}

TEST(FileWriterTest, NewFileGetsTheUmaskMode) {
    testsupport::TempDir dir;
    const std::string path = dir.file("new.ini");
    const mode_t mask = umask(022);
    ASSERT_EQ(0, ReplaceFileContents(path.c_str(), "x", Flush::No));
    umask(mask);
    EXPECT_EQ(0644u, ModeOf(path));
}

TEST(FileWriterTest, SymbolicLinkStaysALink) {
    testsupport::TempDir dir;
    const std::string target = dir.file("real.ini");
    const std::string link = dir.file("link.ini");
    WriteFile(target, "old");
    fs::create_symlink(target, link);
    ASSERT_EQ(0, ReplaceFileContents(link.c_str(), "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ("new", ReadFile(target));
}

// The name is found as every name is: another case replaces the file that is there.
TEST(FileWriterTest, ReplacesTheEntryOfAnotherCase) {
    testsupport::TempDir dir;
    WriteFile(dir.file("Report.TXT"), "old");
    ASSERT_EQ(0, ReplaceFileContents(dir.file("report.txt").c_str(), "new"));
    EXPECT_EQ("new", ReadFile(dir.file("Report.TXT")));
    EXPECT_EQ(1, FilesIn(dir.path()));
}

TEST(FileWriterTest, FailureLeavesTheOldFile) {
    testsupport::TempDir dir;
    EXPECT_EQ(ENOENT, ReplaceFileContents(dir.file("missing/dir/x.ini").c_str(), "x"));
    const std::string blocked = dir.file("blocked.ini");
    fs::create_directory(blocked);
    EXPECT_EQ(EISDIR, ReplaceFileContents(blocked.c_str(), "x"));
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_EQ(1, FilesIn(dir.path()));
    EXPECT_NE(0, ReplaceFileContents(nullptr, "x"));
}

// A failed write (a full disk, a failed device) or a failed rename leaves the old file whole and
// no temporary file, and is answered.
TEST(FileWriterTest, AFaultAtEachStepKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("data.txt");
    for (const int error : {ENOSPC, EIO}) {
        for (int nth = 1; nth <= 5; ++nth) {
            WriteFile(path, "old");
            testsupport::FaultWrite fault(dir.path().string());
            fault.FailFrom(nth, error);
            EXPECT_EQ(error, WriteInPieces(path)) << "write " << nth;
            EXPECT_EQ("old", ReadFile(path)) << "write " << nth;
            EXPECT_EQ(1, FilesIn(dir.path())) << "write " << nth;
        }
    }
    testsupport::FaultRename rename;
    rename.FailInto(path);
    EXPECT_EQ(EIO, WriteInPieces(path));
    EXPECT_EQ("old", ReadFile(path));
    EXPECT_EQ(1, FilesIn(dir.path()));
}

// A writer killed at any of its writes leaves the old file whole, and nothing beside it.
TEST(FileWriterTest, AKillAtEachWriteKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("data.txt");
    WriteFile(path, "old");
    for (int nth = 1; nth <= 5; ++nth) {
        const pid_t child = fork();
        if (child == 0) {
            testsupport::FaultWrite fault(dir.path().string());
            fault.EndProcessAt(nth, 9);
            _exit(WriteInPieces(path) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_EQ(9, WEXITSTATUS(status)) << "write " << nth;
        EXPECT_EQ("old", ReadFile(path)) << "write " << nth;
        EXPECT_EQ(1, FilesIn(dir.path())) << "write " << nth;
    }
    EXPECT_EQ(0, WriteInPieces(path));
    EXPECT_EQ(kNew, ReadFile(path));
}

// Below an open folder, as a caller that walks its folders by descriptors writes: the entry of the
// name is replaced, a link of the name is refused and stays, and an entry to be kept is kept, also
// one made while the new file was written.
TEST(FileWriterTest, BelowAnOpenFolder) {
    testsupport::TempDir dir;
    const int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    WriteFile(dir.file("a.txt"), "old");
    ReplacingFile file;
    ASSERT_EQ(0, file.OpenAt(folder, "a.txt"));
    ASSERT_EQ(0, file.Write("new"));
    EXPECT_EQ(0, file.Commit());
    EXPECT_EQ("new", ReadFile(dir.file("a.txt")));

    EXPECT_EQ(EEXIST, file.OpenAt(folder, "a.txt", Existing::Keep));
    ASSERT_EQ(0, file.OpenAt(folder, "b.txt", Existing::Keep));
    ASSERT_EQ(0, file.Write("mine"));
    WriteFile(dir.file("b.txt"), "made meanwhile");
    EXPECT_EQ(EEXIST, file.Commit());
    EXPECT_EQ("made meanwhile", ReadFile(dir.file("b.txt")));

    fs::create_symlink("a.txt", dir.file("link"));
    EXPECT_EQ(ELOOP, file.OpenAt(folder, "link"));
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    EXPECT_EQ(EINVAL, file.OpenAt(folder, "sub/c.txt"));
    EXPECT_EQ("new", ReadFile(dir.file("a.txt")));
    EXPECT_EQ(3, FilesIn(dir.path()));
    close(folder);
}

TEST(FileWriterTest, AnAppendThatFailsKeepsWhatWasThere) {
    testsupport::TempDir dir;
    const std::string path = dir.file("log.txt");
    ASSERT_EQ(0, AppendFileContents(path.c_str(), "one\n"));
    ASSERT_EQ(0, AppendFileContents(path.c_str(), "two\n"));
    {
        testsupport::FaultWrite fault(dir.path().string());
        fault.FailFrom(1, ENOSPC);
        EXPECT_EQ(ENOSPC, AppendFileContents(path.c_str(), "three\n"));
    }
    EXPECT_EQ("one\ntwo\n", ReadFile(path));
}

// An append that fails takes back only its own bytes: a line another writer appended after them
// stays, and so does the part of this append before it; an append that is whole is flushed.
TEST(FileWriterTest, AFailedAppendTakesBackOnlyItsOwnBytes) {
    testsupport::TempDir dir;
    const std::string path = dir.file("log.txt");
    const std::string big(AppendingFile::kAppendPiece + 10, 'b');
    struct Case {
        bool otherAppends; // another writer appends between this append's two writes
        std::string want;
    };
    const Case kCases[] = {
        {false, "old\n"},
        {true, "old\n" + big.substr(0, AppendingFile::kAppendPiece) + "A-LINE\n"}};
    for (const Case& c : kCases) {
        WriteFile(path, "old\n");
        AppendingFile file;
        ASSERT_EQ(0, file.Open(path.c_str()));
        ASSERT_EQ(0, file.Write(big)); // the first piece is written, the rest held
        if (c.otherAppends) {
            const int other = open(path.c_str(), O_WRONLY | O_APPEND);
            ASSERT_EQ(7, ::write(other, "A-LINE\n", 7));
            close(other);
        }
        testsupport::FaultWrite fault(dir.path().string());
        fault.FailFrom(1, ENOSPC);
        EXPECT_EQ(ENOSPC, file.Commit()) << c.otherAppends;
        EXPECT_EQ(c.want, ReadFile(path)) << c.otherAppends;
    }
}

// A writer killed while its staged files wait for their flush leaves nothing beside the targets.
TEST(FileWriterTest, StagedFilesOfAKilledWriterLeaveNothing) {
    testsupport::TempDir dir;
    WriteFile(dir.file("a.txt"), "old a");
    const pid_t child = fork();
    if (child == 0) {
        ReplacingFile first;
        ReplacingFile second;
        const bool staged = first.Open(dir.file("a.txt").c_str()) == 0 &&
                            first.Write("new a") == 0 && first.Stage() == 0 &&
                            second.Open(dir.file("b.txt").c_str()) == 0 &&
                            second.Write("new b") == 0 && second.Stage() == 0;
        _exit(staged ? 0 : 1); // as a kill: no destructor runs
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(1, FilesIn(dir.path()));
    EXPECT_EQ("old a", ReadFile(dir.file("a.txt")));
}

// A failed append leaves no file it made: one taken back whole, or never written to, goes; a
// file that was there stays, even when empty.
TEST(FileWriterTest, AFailedAppendLeavesNoFileItMade) {
    testsupport::TempDir dir;
    const std::string path = dir.file("new.txt");
    struct Case {
        const char* name;
        bool existed;
        bool writes; // else the append is dropped before any write
    };
    const Case kCases[] = {{"dropped", false, false},
                           {"full disk", false, true},
                           {"dropped, was there", true, false},
                           {"full disk, was there", true, true}};
    for (const Case& c : kCases) {
        fs::remove(path);
        if (c.existed)
            WriteFile(path, "");
        {
            AppendingFile file;
            ASSERT_EQ(0, file.Open(path.c_str())) << c.name;
            if (c.writes) {
                ASSERT_EQ(0, file.Write("text\n")) << c.name;
                testsupport::FaultWrite fault(dir.path().string());
                fault.FailFrom(1, ENOSPC);
                EXPECT_EQ(ENOSPC, file.Commit()) << c.name;
            }
        }
        EXPECT_EQ(c.existed, fs::exists(path)) << c.name;
        EXPECT_EQ(c.existed ? 1 : 0, FilesIn(dir.path())) << c.name;
    }
}

// Stands for another appender that comes just before a failed append takes its bytes back: it
// appends at once when the appenders' lock of the file is free, else when the failed one is done.
std::function<void()> g_beforeTruncate;

// A failed append never cuts off text another appender put after it while it was taking it back.
TEST(FileWriterTest, AFailedAppendNeverCutsAnotherAppendersText) {
    testsupport::TempDir dir;
    const std::string path = dir.file("log.txt");
    WriteFile(path, "old\n");
    const int other = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    bool waited = false;
    g_beforeTruncate = [&] {
        if (flock(other, LOCK_EX | LOCK_NB) != 0) {
            waited = true;
            return;
        }
        EXPECT_EQ(6, ::write(other, "OTHER\n", 6));
        flock(other, LOCK_UN);
    };
    {
        AppendingFile file;
        ASSERT_EQ(0, file.Open(path.c_str()));
        ASSERT_EQ(0, file.Write(std::string(AppendingFile::kAppendPiece + 1, 'b')));
        testsupport::FaultWrite fault(dir.path().string());
        fault.FailFrom(1, ENOSPC);
        EXPECT_EQ(ENOSPC, file.Commit());
    }
    g_beforeTruncate = nullptr;
    if (waited) {
        EXPECT_EQ(6, ::write(other, "OTHER\n", 6));
    }
    close(other);
    EXPECT_EQ("old\nOTHER\n", ReadFile(path));
}

// A replace keeps what the file was besides its bytes: its extended attributes and its access
// control list, whose mask stays the mode's group bits (the owning group does not gain the right
// to write that the named user has).
TEST(FileWriterTest, AReplaceKeepsTheAttributesAndTheAccessList) {
    testsupport::TempDir dir;
    const std::string path = dir.file("f.txt");
    WriteFile(path, "old");
    ASSERT_EQ(0, chmod(path.c_str(), 0640));
    if (setxattr(path.c_str(), "user.origin", "scanner", 7, 0) != 0)
        GTEST_SKIP() << "the file system keeps no user attributes";
    // user::rw- user:1000:rw- group::r-- mask::rw- other::---
    const auto entry = [](std::vector<char>& acl, uint16_t tag, uint16_t perm, uint32_t id) {
        const char* bytes[] = {reinterpret_cast<const char*>(&tag),
                               reinterpret_cast<const char*>(&perm),
                               reinterpret_cast<const char*>(&id)};
        acl.insert(acl.end(), bytes[0], bytes[0] + 2);
        acl.insert(acl.end(), bytes[1], bytes[1] + 2);
        acl.insert(acl.end(), bytes[2], bytes[2] + 4);
    };
    std::vector<char> acl;
    const uint32_t version = 2;
    acl.insert(acl.end(), reinterpret_cast<const char*>(&version),
               reinterpret_cast<const char*>(&version) + 4);
    entry(acl, 0x01, 6, UINT32_MAX);
    entry(acl, 0x02, 6, 1000);
    entry(acl, 0x04, 4, UINT32_MAX);
    entry(acl, 0x10, 6, UINT32_MAX);
    entry(acl, 0x20, 0, UINT32_MAX);
    const bool withAcl =
        setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    const mode_t mode = ModeOf(path);
    ASSERT_EQ(0, ReplaceFileContents(path.c_str(), "NEW"));
    EXPECT_EQ("NEW", ReadFile(path));
    EXPECT_EQ(mode, ModeOf(path));
    char value[256];
    const ssize_t size = getxattr(path.c_str(), "user.origin", value, sizeof value);
    EXPECT_EQ("scanner", std::string(value, size > 0 ? static_cast<size_t>(size) : 0));
    if (withAcl) {
        const ssize_t length =
            getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
        EXPECT_EQ(std::string(acl.begin(), acl.end()),
                  std::string(value, length > 0 ? static_cast<size_t>(length) : 0));
    }
}

// A user who may not give the file away still keeps its group, where it belongs to that group,
// so that those who shared the file keep it: the replace goes on where the owner, a member of that
// group, keeps its access through the group; it is refused where the owner is no member of it, or
// where an access control list gives the writer its access (the group bits then show the list's
// mask, not what the owner would have).
TEST(FileWriterTest, AReplaceByAnotherUserKeepsTheGroup) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to become another user";
    const passwd* daemon = getpwnam("daemon");
    if (daemon == nullptr)
        GTEST_SKIP() << "no user daemon to own the file";
    testsupport::TempDir dir;
    ASSERT_EQ(0, chmod(dir.path().c_str(), 0777));
    const std::string path = dir.file("plan.txt");
    // user::rw- user:65534:rw- group::--- mask::rw- other::---
    const std::string acl("\x02\0\0\0"
                          "\x01\0\x06\0\xff\xff\xff\xff"
                          "\x02\0\x06\0\xfe\xff\0\0"
                          "\x04\0\0\0\xff\xff\xff\xff"
                          "\x10\0\x06\0\xff\xff\xff\xff"
                          "\x20\0\0\0\xff\xff\xff\xff",
                          44);
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        bool withAcl;
        int want;
    };
    const Case kCases[] = {
        {"the owner is in the group", daemon->pw_uid, daemon->pw_gid, false, 0},
        {"the owner is in no group of the file", 1000, 1234, false, EPERM},
        {"the writer writes through the list", daemon->pw_uid, daemon->pw_gid, true, EPERM},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::remove(path.c_str());
        WriteFile(path, "old");
        ASSERT_EQ(0, chown(path.c_str(), c.owner, c.group));
        ASSERT_EQ(0, chmod(path.c_str(), 0660));
        if (c.withAcl &&
            setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
            GTEST_SKIP() << "the file system keeps no access control lists";
        EXPECT_EQ(c.want, testsupport::RunUnprivileged(
                              [&] { return ReplaceFileContents(path.c_str(), "new"); }, {c.group}));
        struct stat status {};
        ASSERT_EQ(0, stat(path.c_str(), &status));
        EXPECT_EQ(c.want == 0 ? "new" : "old", ReadFile(path));
        EXPECT_EQ(c.group, status.st_gid);
        EXPECT_EQ(c.want == 0 ? 65534u : c.owner, status.st_uid);
        EXPECT_EQ(0660u, status.st_mode & 07777);
        EXPECT_EQ(1, FilesIn(dir.path()));
    }
}

// A user who writes a file through its access control list, but may neither give it away nor set
// its group, is refused a replace that would take the file from its owner; where everyone had
// the owner's access anyway, the replace goes on.
TEST(FileWriterTest, AReplaceNeverLocksTheOwnerOut) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to become another user";
    testsupport::TempDir dir;
    ASSERT_EQ(0, chmod(dir.path().c_str(), 0777));
    const std::string path = dir.file("acl.txt");
    // user::rw- user:65534:rw- group::r-- mask::rw- other::---
    const std::string acl("\x02\0\0\0"
                          "\x01\0\x06\0\xff\xff\xff\xff"
                          "\x02\0\x06\0\xfe\xff\0\0"
                          "\x04\0\x04\0\xff\xff\xff\xff"
                          "\x10\0\x06\0\xff\xff\xff\xff"
                          "\x20\0\0\0\xff\xff\xff\xff",
                          44);
    struct Case {
        mode_t mode;
        bool withAcl;
        int want;
        const char* text; // afterwards
    };
    const Case kCases[] = {{0640, true, EPERM, "old"}, {0666, false, 0, "new"}};
    for (const Case& c : kCases) {
        WriteFile(path, "old");
        ASSERT_EQ(0, chown(path.c_str(), 1000, 1234));
        ASSERT_EQ(0, chmod(path.c_str(), c.mode));
        if (c.withAcl &&
            setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
            GTEST_SKIP() << "the file system keeps no access control lists";
        EXPECT_EQ(c.want, testsupport::RunUnprivileged(
                              [&] { return ReplaceFileContents(path.c_str(), "new"); }))
            << c.mode;
        EXPECT_EQ(c.text, ReadFile(path)) << c.mode;
        EXPECT_EQ(1, FilesIn(dir.path())) << c.mode;
        struct stat status {};
        ASSERT_EQ(0, stat(path.c_str(), &status));
        if (c.want != 0) {
            EXPECT_EQ(1000u, status.st_uid);
        }
    }
}

// A flush that fails is answered: the folder's after a replace (the new file is in place then, but
// its name might not outlast a crash), and the file's own after an append, which is taken back.
TEST(FileWriterTest, AFailedFlushIsAnswered) {
    testsupport::TempDir dir;
    const std::string path = dir.file("data.txt");
    WriteFile(path, "old\n");
    {
        testsupport::FaultSync fault(dir.path().string());
        EXPECT_EQ(EIO, ReplaceFileContents(path.c_str(), "new\n"));
        EXPECT_EQ(1, fault.Failed());
        EXPECT_EQ(0, ReplaceFileContents(path.c_str(), "newer\n", Flush::No));
    }
    {
        testsupport::FaultSync fault(path);
        EXPECT_EQ(EIO, AppendFileContents(path.c_str(), "more\n"));
        EXPECT_EQ(1, fault.Failed());
    }
    EXPECT_EQ("newer\n", ReadFile(path));
    EXPECT_EQ(0, AppendFileContents(path.c_str(), "more\n"));
    EXPECT_EQ("newer\nmore\n", ReadFile(path));
}

} // namespace

// The C library's ftruncate, after the test's stand-in for another appender when one is set.
extern "C" int ftruncate(int fd, off_t length) noexcept {
    if (g_beforeTruncate) {
        const std::function<void()> before = std::move(g_beforeTruncate);
        g_beforeTruncate = nullptr;
        before();
    }
    const auto real = reinterpret_cast<int (*)(int, off_t)>(dlsym(RTLD_NEXT, "ftruncate"));
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd, length);
}
