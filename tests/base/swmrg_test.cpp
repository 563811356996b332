#include "base/swmrg.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string UniqueName(const char* what) {
    return std::string("_") + std::to_string(getpid()) + "_swmrg_test_" + what;
}

bool SharedObjectExists(const std::string& ownerName) {
    const std::string object =
        platform::os::NamedRwLock::SharedObjectName("SWMRGMutexNoWriter" + ownerName);
    return access(("/dev/shm" + object).c_str(), F_OK) == 0;
}

// Waits up to ms for a forked child; kills it when it overruns. Its exit code, or -1.
int Reap(pid_t pid, int ms = 60000) {
    int status = 0;
    for (int waited = 0; waited < ms; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

bool WaitReadable(int fd, int ms = 10000) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return poll(&p, 1, ms) == 1 && read(fd, &c, 1) == 1;
}

TEST(Swmrg, OwnerNameLengthLimit) {
    // The longest prefix, "SWMRGEventNoReaders", has 19 characters: names up to 80 fit.
    struct Case {
        std::size_t length;
        int created;
    };
    for (const Case& c : {Case{80, 1}, Case{81, 0}, Case{200, 0}}) {
        SCOPED_TRACE(c.length);
        const std::string name =
            UniqueName("") + std::string(c.length - UniqueName("").size(), 'n');
        SWMRG lock{};
        EXPECT_EQ(swmrg_create(&lock, name.c_str()), c.created);
        EXPECT_EQ(lock.m_rwLock != nullptr, c.created == 1);
        const DWORD expected = c.created ? WAIT_OBJECT_0 : WAIT_FAILED;
        EXPECT_EQ(swmrg_enter_write(&lock, 0), expected);
        EXPECT_EQ(swmrg_leave_write(&lock), c.created);
        EXPECT_EQ(swmrg_enter_read(&lock, 0), expected);
        EXPECT_EQ(swmrg_leave_read(&lock), c.created);
        swmrg_close(&lock);
        EXPECT_EQ(lock.m_rwLock, nullptr);
        EXPECT_FALSE(SharedObjectExists(name));
    }
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("swmrg_create"), std::string::npos);
}

TEST(Swmrg, NullRecordAndFailedLockRefuseAtOnce) {
    EXPECT_EQ(swmrg_create(nullptr, "x"), 0);
    EXPECT_EQ(swmrg_enter_write(nullptr, INFINITE), WAIT_FAILED);
    EXPECT_EQ(swmrg_enter_read(nullptr, INFINITE), WAIT_FAILED);
    EXPECT_EQ(swmrg_leave_write(nullptr), FALSE);
    EXPECT_EQ(swmrg_leave_read(nullptr), FALSE);
    swmrg_close(nullptr);

    // The guards run their scope without a lock when its creation failed.
    CSWMRG failed(std::string(120, 'f').c_str());
    EXPECT_EQ(failed.LockWrite(INFINITE), WAIT_FAILED);
    {
        single_writer_guard writer(&failed);
        multiple_reader_guard reader(&failed);
    }
    single_writer_guard nothing(nullptr);
}

TEST(Swmrg, NullOwnerMakesAPrivateLock) {
    SWMRG first{}, second{};
    ASSERT_EQ(swmrg_create(&first, nullptr), 1);
    ASSERT_EQ(swmrg_create(&second, nullptr), 1);
    ASSERT_EQ(swmrg_enter_write(&first, 0), WAIT_OBJECT_0);
    DWORD other = WAIT_FAILED;
    std::thread([&] { other = swmrg_enter_write(&second, 0); }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
    EXPECT_EQ(swmrg_leave_write(&first), TRUE);
    swmrg_close(&first);
    swmrg_close(&second);
}

TEST(Swmrg, SameNameExcludesWritersInOneProcess) {
    const std::string name = UniqueName("threads");
    {
        CSWMRG first(name.c_str());
        CSWMRG second(name.c_str());
        ASSERT_EQ(first.LockWrite(0), WAIT_OBJECT_0);
        // The writer takes read access inside its write access at once.
        EXPECT_EQ(first.LockRead(0), WAIT_OBJECT_0);
        EXPECT_EQ(first.UnlockRead(), TRUE);
        DWORD write = WAIT_FAILED, read = WAIT_FAILED;
        std::thread([&] {
            write = second.LockWrite(100);
            read = second.LockRead(0);
        }).join();
        EXPECT_EQ(write, WAIT_TIMEOUT);
        EXPECT_EQ(read, WAIT_TIMEOUT);
        EXPECT_EQ(first.UnlockWrite(), TRUE);
        std::thread([&] { write = second.LockWrite(0); }).join();
        EXPECT_EQ(write, WAIT_OBJECT_0);
        EXPECT_TRUE(SharedObjectExists(name));
    }
    EXPECT_FALSE(SharedObjectExists(name));
}

TEST(Swmrg, SameNameExcludesWritersOfAnotherProcess) {
    const std::string name = UniqueName("process");
    int taken[2], release[2];
    ASSERT_EQ(pipe(taken), 0);
    ASSERT_EQ(pipe(release), 0);
    CSWMRG lock(name.c_str());
    const pid_t child = fork();
    if (child == 0) {
        int result = 1;
        {
            CSWMRG mine(name.c_str());
            if (mine.LockWrite(5000) == WAIT_OBJECT_0) {
                (void)!write(taken[1], "t", 1);
                result = WaitReadable(release[0]) && mine.UnlockWrite() ? 0 : 2;
            }
        }
        _exit(result);
    }
    ASSERT_TRUE(WaitReadable(taken[0]));
    EXPECT_EQ(lock.LockWrite(100), WAIT_TIMEOUT);
    EXPECT_EQ(lock.LockRead(100), WAIT_TIMEOUT);
    (void)!write(release[1], "r", 1);
    EXPECT_EQ(lock.LockWrite(5000), WAIT_OBJECT_0);
    EXPECT_EQ(lock.UnlockWrite(), TRUE);
    EXPECT_EQ(Reap(child), 0);
    for (int fd : {taken[0], taken[1], release[0], release[1]})
        close(fd);
}

TEST(Swmrg, WriterGuardWaitsForBothReaders) {
    CSWMRG lock(UniqueName("guards").c_str());
    std::atomic<int> readersIn{0};
    std::atomic<bool> leave{false}, writerIn{false};
    auto reader = [&] {
        multiple_reader_guard guard(&lock);
        ++readersIn;
        while (!leave)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    std::thread r1(reader), r2(reader);
    for (int i = 0; i < 1000 && readersIn < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(readersIn, 2) << "two readers hold read access at once";
    std::thread writer([&] {
        single_writer_guard guard(&lock);
        writerIn = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(writerIn);
    leave = true;
    r1.join();
    r2.join();
    writer.join();
    EXPECT_TRUE(writerIn);
    EXPECT_EQ(lock.LockWrite(0), WAIT_OBJECT_0) << "the guards gave everything back";
    EXPECT_EQ(lock.UnlockWrite(), TRUE);
}

} // namespace
