/*
 * Evaluates condition expressions about files, disk space and child processes and compares value
 * and error code. Most tests first lay out files with MakeFixtures in the working directory, then
 * pass ExpectCases a table of expression, expected value and, where it is not 0, the code. A null
 * value marks a case that must fail. The process tests start real children and watch them through
 * fileinuse or through the session's last created process, so the order of their steps matters.
 */
#include "script/cond_func_registry.h"

#include "platform/com/com_ptr.h"
#include "platform/os/process.h"
#include "platform/os/wait_result.h"
#include "script/evaluate_text.h"
#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "script/last_created_process.h"
#include "script/time14.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace script;

namespace {

using scripttest::Case;
using scripttest::Evaluate;
using scripttest::Evaluated;
using scripttest::ExpectCases;

// The time is set after the text is written, since writing would move it to the present.
void WriteFileAt(const std::string& name, const std::string& text, time_t modified) {
    testsupport::WriteFile(name, text);
    // The first entry is the access time, the second the modification time; both get whole
    // seconds.
    const timeval times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(::utimes(name.c_str(), times), 0) << name;
}

// Small files with set modification times in the test's directory, a FIFO and a directory.
void MakeFixtures() {
    // Names are relative, and mkfifo and mkdir fail on a name that exists, so each test needs a
    // fresh directory. The five-byte files allow equal size with other content (other.txt) and
    // another size (longer.txt).
    WriteFileAt("a.txt", "hello", 1600000000);
    WriteFileAt("same.txt", "hello", 1600000000);
    WriteFileAt("other.txt", "hellp", 1600000001); // same size, a second apart
    WriteFileAt("longer.txt", "hello!", 1600000100);
    WriteFileAt("empty.txt", "", 1600000000);
    // The three big files share size and date, so nothing but reading them to the end tells
    // big3.bin from big1.bin.
    std::string big(200000, 'x');
    WriteFileAt("big1.bin", big, 1600000000);
    WriteFileAt("big2.bin", big, 1600000000);
    big.back() = 'y'; // differs only in the last block
    WriteFileAt("big3.bin", big, 1600000000);
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    ASSERT_EQ(::mkdir("sub", 0700), 0);
}

TEST(CondFileFuncs, StatusAccessAndExistence) {
    MakeFixtures();
    // Fourteen digits and the closing null. The expected date is computed because it depends on
    // the machine's time zone.
    char stamp[15];
    const std::string date = localtime14(1600000000, stamp);
    // Blanks around a name are dropped, and xexist takes patterns where exist takes a plain name.
    // FileSize tells no name (-1) from no file (-2). UTCFile reports a missing file as 4294967295,
    // which is -1 read as an unsigned 32-bit number. A wrong argument type is an error for exist
    // but simply FALSE for FileReadAccess.
    ExpectCases(nullptr, {
                             {"exist(\" a.txt \")", "TRUE"},
                             {"exist(\"sub\")", "TRUE"},
                             {"exist(\"missing.txt\")", "FALSE"},
                             {"exist(1)", nullptr, kExprInvalidArgument},
                             {"xexist(\"*.bin\")", "TRUE"},
                             {"xexist(\"a.t?t\")", "TRUE"},
                             {"xexist(\"*.none\")", "FALSE"},
                             {"xexist(\"\")", nullptr, kExprInvalidArgument},
                             {"FileSize(\"a.txt\")", "5"},
                             {"FileSize(\"\")", "-1"},
                             {"FileSize(\" \")", "-1"},
                             {"FileSize(\"missing.txt\")", "-2"},
                             {"FileSize(\"fifo\")", "0"},
                             {"FileDate(\"missing.txt\")", ""},
                             {"FileDate(\"\")", ""},
                             {"UTCFile(\"a.txt\")", "1600000000"},
                             {"UTCFile(\"missing.txt\")", "4294967295"},
                             {"UTCFile(\"\")", nullptr, kExprInvalidArgument},
                             {"FileReadAccess(\"a.txt\") && FileWriteAccess(\"a.txt\")", "TRUE"},
                             {"FileReadAccess(\"missing.txt\")", "FALSE"},
                             {"FileWriteAccess(\"\")", "FALSE"},
                             {"FileReadAccess(1)", "FALSE"},
                         });
    EXPECT_EQ(Evaluate(nullptr, "FileDate(\"a.txt\")").value, date);
}

// The results are bits: 1 the files differ, 2 the first is missing, 4 the second is missing, 8 and
// 16 the first or second argument is unusable. compFileBin adds 32 and 64 for a first or second
// file that exists but cannot be read.
TEST(CondFileFuncs, ComparisonsGiveEachResultBit) {
    MakeFixtures();
    // Dates one second apart count as equal, so other.txt gives 0 and longer.txt, 100 seconds
    // later, gives 1. A blank name is an unusable argument (8) for compFileSize but a missing file
    // (2) for compFileDate. "sub" and "./sub" are the same directory under different spellings, so
    // the same-name shortcut does not apply and the result is 32.
    ExpectCases(nullptr, {
                             {"compFileSize(\"a.txt\", \"same.txt\")", "0"},
                             {"compFileSize(\"a.txt\", \"longer.txt\")", "1"},
                             {"compFileSize(\"missing.txt\", \"a.txt\")", "2"},
                             {"compFileSize(\"a.txt\", \"missing.txt\")", "4"},
                             {"compFileSize(\" \", \"a.txt\")", "8"},
                             {"compFileSize(\"a.txt\", \"\")", "16"},
                             {"compFileDate(\"a.txt\", \"other.txt\")", "0"},
                             {"compFileDate(\"a.txt\", \"longer.txt\")", "1"},
                             {"compFileDate(\" \", \"a.txt\")", "2"}, // a name, not a file
                             {"compFileDate(\"a.txt\", \"missing.txt\")", "4"},
                             {"compFileDate(\"\", \"a.txt\")", "8"},
                             {"compFileDate(\"a.txt\", 1)", "16"},
                             {"compFileBin(\"a.txt\", \"same.txt\")", "0"},
                             {"compFileBin(\"a.txt\", \"other.txt\")", "1"},
                             {"compFileBin(\"a.txt\", \"longer.txt\")", "1"},
                             {"compFileBin(\"big1.bin\", \"big2.bin\")", "0"},
                             {"compFileBin(\"big1.bin\", \"big3.bin\")", "1"},
                             {"compFileBin(\"missing.txt\", \"a.txt\")", "2"},
                             {"compFileBin(\"a.txt\", \"missing.txt\")", "4"},
                             {"compFileBin(\"\", \"a.txt\")", "8"},
                             {"compFileBin(\"a.txt\", \"\")", "16"},
                             // The same name is not opened: a FIFO would count as unreadable.
                             {"compFileBin(\"fifo\", \"fifo\")", "0"},
                             {"compFileBin(\"fifo\", \"empty.txt\")", "32"},
                             {"compFileBin(\"empty.txt\", \"fifo\")", "64"},
                             {"compFileBin(\"sub\", \"./sub\")", "32"},
                         });
}

TEST(CondFileFuncs, FileInUseByLocksAndUnopenableFiles) {
    MakeFixtures();
    // A FIFO and a directory are reported as in use although nobody holds them; a missing file is
    // not.
    ExpectCases(nullptr, {
                             {"fileinuse(\"missing.txt\")", "FALSE"},
                             {"fileinuse(\"a.txt\")", "FALSE"},
                             {"fileinuse(\"fifo\")", "TRUE"},
                             {"fileinuse(\"sub\")", "TRUE"},
                             {"fileinuse(1)", nullptr, kExprInvalidArgument},
                         });
    // Opened for writing too, because a write lock needs a writable descriptor.
    const int fd = ::open("a.txt", O_RDWR);
    ASSERT_GE(fd, 0);
    // The braces zero the rest: start and length 0 cover the whole file, and the process id must
    // be 0 for this kind of lock.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // An open-file-description lock also conflicts with another open in the same process. An
    // ordinary process lock would not, and fileinuse runs in this very process.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    EXPECT_EQ(Evaluate(nullptr, "fileinuse(\"a.txt\")").value, "TRUE");
    ::close(fd);
    // Closing the descriptor released the lock, so the same file is free again.
    EXPECT_EQ(Evaluate(nullptr, "fileinuse(\" a.txt \")").value, "FALSE");
}

TEST(CondFileFuncs, DiskFreeSpace) {
    // The amount of free space varies, so a positive number is all that can be expected.
    for (const char* text : {"GetDiskFreeSpace(\"\")", "GetDiskFreeSpace(\".\")"}) {
        const Evaluated got = Evaluate(nullptr, text);
        EXPECT_EQ(got.code, 0) << text;
        EXPECT_GT(std::atol(got.value.c_str()), 0) << text;
    }
    ExpectCases(nullptr,
                {{"GetDiskFreeSpace(\"missing/dir\")", "-1"}, {"GetDiskFreeSpace(1)", "-3"}});
    // The two failing calls leave one line each: the missing directory with its system error, the
    // number with a note on the argument.
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 4722), 2);
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("GetDiskFreeSpace(missing/dir) failed (LastError=2)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("needs String-Argument. Retval set to -3"), std::string::npos) << log;
}

// A context with a session whose last started process the waits look at.
struct SessionContext {
    SessionContext() : session(CVANTRELUser::Create()) { context.setCU(session); }
    // Declared before the context, so the session is built first and destroyed last.
    CComPtr<CVANTRELUser> session;
    VTL_DB_WD context;
};

TEST(CondFileFuncsProcesses, FileInUseWhileAChildHoldsItOpen) {
    testsupport::WriteFile("held.txt", "data");
    PROCESS_INFORMATION child{};
    ASSERT_EQ(
        platform::os::SpawnProcess({"/bin/sh", "-c", "exec 3<held.txt; exec sleep 120"}, child), 0);
    bool held = false;
    // The child needs time to open the file. The loop polls for about a minute (6000 times 10 ms),
    // and the child's 120 seconds outlast that.
    for (int i = 0; i < 6000 && !held; ++i) {
        held = Evaluate(nullptr, "fileinuse(\"held.txt\")").value == "TRUE";
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(held);
    TerminateProcess(child.hProcess, 1);
    // Termination is not immediate; waiting for the end makes sure the descriptor is closed before
    // the last check.
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(child.hProcess);
    EXPECT_EQ(Evaluate(nullptr, "fileinuse(\"held.txt\")").value, "FALSE");
}

TEST(CondFileFuncsProcesses, LastCreatedProcessRunningAndWait) {
    // Without a session, or with none started, nothing runs and nothing is waited for.
    SessionContext s;
    for (const void* context :
         {static_cast<const void*>(nullptr), static_cast<const void*>(&s.context)})
        ExpectCases(context, {{"LastCreatedProcessRunning()", "FALSE"},
                              {"LastCreatedProcessWait(10)", "TRUE"}});

    PROCESS_INFORMATION child{};
    ASSERT_EQ(platform::os::SpawnProcess({"sleep", "0.5"}, child), 0);
    s.session->GetLastCreatedProcess()->Set(child.hProcess, child.dwProcessId, child.hThread,
                                            child.dwThreadId, "sleep");
    // The cases run in this order against one process that lives half a second. Two waits of 20 ms
    // expire while it runs and give FALSE, whether the time is text or a number. 4294967316 is
    // 2^32 + 20; held at the int limit, the wait outlasts the process and gives TRUE. From then on
    // nothing runs, and later waits return TRUE at once.
    ExpectCases(&s.context, {
                                {"LastCreatedProcessRunning()", "TRUE"},
                                {"LastCreatedProcessWait(\"20\")", "FALSE"},
                                {"LastCreatedProcessWait(20)", "FALSE"},
                                // A time beyond the int range is held at its end, not
                                // wrapped to the 20 ms of its low bits.
                                {"LastCreatedProcessWait(\"4294967316\")", "TRUE"},
                                {"LastCreatedProcessRunning()", "FALSE"},
                                // No value: the wait lasts until the process ends.
                                {"LastCreatedProcessWait(\"\")", "TRUE"},
                                {"LastCreatedProcessRunning()", "FALSE"},
                                {"LastCreatedProcessWait(20)", "TRUE"},
                            });
}

} // namespace
