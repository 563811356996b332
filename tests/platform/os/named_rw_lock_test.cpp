#include "platform/os/named_rw_lock.h"

#include "platform/os/wait_result.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::os::NamedRwLock;

namespace {

constexpr const char* kLeakVariable = "VANTREL_RWLOCK_TEST_LEAK";

// When this program is started with kLeakVariable set (by the test of locks that are never
// closed), it opens that lock, takes read access, never closes it and exits before any test runs.
const bool kLeakerRan = [] {
    if (const char* name = std::getenv(kLeakVariable)) {
        NamedRwLock::Open(name).release()->EnterRead(0);
        std::exit(0);
    }
    return false;
}();

// A lock name no other test process forms.
std::string UniqueName(const char* what) {
    return std::string("rwtest-") + std::to_string(getpid()) + "-" + what;
}

bool SharedObjectExists(const std::string& name) {
    return access(("/dev/shm" + NamedRwLock::SharedObjectName(name)).c_str(), F_OK) == 0;
}

// Runs body in a forked child that ends with _exit(its result), never returning into the test.
pid_t Spawn(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int result = 99;
        try {
            result = body();
        } catch (...) {
        }
        _exit(result);
    }
    return pid;
}

// Waits up to ms for the child and returns its exit code; kills it when it overruns (-1).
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

// A one-way signal between processes.
class Signal {
public:
    Signal() {
        if (pipe(m_fds) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~Signal() {
        close(m_fds[0]);
        close(m_fds[1]);
    }
    void Send() {
        const char c = 1;
        (void)!write(m_fds[1], &c, 1);
    }
    bool Wait(int ms = 10000) {
        pollfd fd{m_fds[0], POLLIN, 0};
        char c;
        return poll(&fd, 1, ms) == 1 && read(m_fds[0], &c, 1) == 1;
    }

private:
    int m_fds[2];
};

long ElapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - since)
                                 .count());
}

// A child that takes the lock (write or read), reports it, and holds it until released (or for
// ever, to be killed).
pid_t HoldInChild(const std::string& name, bool write, Signal& taken, Signal* release) {
    return Spawn([&] {
        auto lock = NamedRwLock::Open(name);
        if (!lock || (write ? lock->EnterWrite(5000) : lock->EnterRead(5000)) != WAIT_OBJECT_0)
            return 1;
        taken.Send();
        if (!release) {
            for (;;)
                pause();
        }
        if (!release->Wait())
            return 2;
        return (write ? lock->LeaveWrite() : lock->LeaveRead()) ? 0 : 3;
    });
}

TEST(NamedRwLock, WriterInAnotherProcessExcludesWritersAndReaders) {
    const std::string name = UniqueName("writer");
    Signal taken, release;
    {
        auto lock = NamedRwLock::Open(name);
        ASSERT_TRUE(lock);
        const pid_t child = HoldInChild(name, true, taken, &release);
        ASSERT_TRUE(taken.Wait());
        EXPECT_EQ(lock->EnterWrite(100), WAIT_TIMEOUT);
        EXPECT_EQ(lock->EnterRead(100), WAIT_TIMEOUT);
        EXPECT_FALSE(lock->LeaveRead()); // the time-out counted nothing
        release.Send();
        EXPECT_EQ(lock->EnterWrite(5000), WAIT_OBJECT_0);
        EXPECT_TRUE(lock->LeaveWrite());
        EXPECT_EQ(Reap(child), 0);
        EXPECT_TRUE(SharedObjectExists(name));
    }
    EXPECT_FALSE(SharedObjectExists(name));
}

TEST(NamedRwLock, ReadersInTwoProcessesShareAndKeepWritersOut) {
    const std::string name = UniqueName("readers");
    Signal taken, release;
    auto lock = NamedRwLock::Open(name);
    ASSERT_TRUE(lock);
    const pid_t child = HoldInChild(name, false, taken, &release);
    ASSERT_TRUE(taken.Wait());
    EXPECT_EQ(lock->EnterRead(0), WAIT_OBJECT_0);
    EXPECT_TRUE(lock->LeaveRead());
    EXPECT_EQ(lock->EnterWrite(100), WAIT_TIMEOUT);
    release.Send();
    EXPECT_EQ(lock->EnterWrite(5000), WAIT_OBJECT_0);
    EXPECT_TRUE(lock->LeaveWrite());
    EXPECT_EQ(Reap(child), 0);
}

TEST(NamedRwLock, ThreadsOfOneProcess) {
    auto lock = NamedRwLock::Open(UniqueName("threads"));
    ASSERT_TRUE(lock);
    // Two readers at once; a writer waits until both have left.
    ASSERT_EQ(lock->EnterRead(0), WAIT_OBJECT_0);
    DWORD secondReader = WAIT_FAILED;
    std::thread([&] { secondReader = lock->EnterRead(0); }).join();
    EXPECT_EQ(secondReader, WAIT_OBJECT_0);
    std::atomic<bool> writerIn{false};
    std::thread writer([&] {
        if (lock->EnterWrite(5000) == WAIT_OBJECT_0) {
            writerIn = true;
            lock->LeaveWrite();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(writerIn);
    EXPECT_TRUE(lock->LeaveRead());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(writerIn);
    EXPECT_TRUE(lock->LeaveRead()); // read access is the process's: any thread gives it back
    writer.join();
    EXPECT_TRUE(writerIn);

    // A writer keeps other threads out, both writers and readers.
    ASSERT_EQ(lock->EnterWrite(0), WAIT_OBJECT_0);
    DWORD otherWrite = WAIT_FAILED, otherRead = WAIT_FAILED;
    bool otherLeave = true;
    std::thread([&] {
        otherWrite = lock->EnterWrite(50);
        otherRead = lock->EnterRead(50);
        otherLeave = lock->LeaveWrite();
    }).join();
    EXPECT_EQ(otherWrite, WAIT_TIMEOUT);
    EXPECT_EQ(otherRead, WAIT_TIMEOUT);
    EXPECT_FALSE(otherLeave);
    EXPECT_TRUE(lock->LeaveWrite());
}

TEST(NamedRwLock, WriterTakesWriteAndReadAgainInsideItsWriteAccess) {
    auto lock = NamedRwLock::Open(UniqueName("recursive"));
    ASSERT_TRUE(lock);
    ASSERT_EQ(lock->EnterWrite(0), WAIT_OBJECT_0);
    EXPECT_EQ(lock->EnterWrite(0), WAIT_OBJECT_0);
    EXPECT_EQ(lock->EnterRead(0), WAIT_OBJECT_0);
    EXPECT_TRUE(lock->LeaveRead());
    EXPECT_TRUE(lock->LeaveWrite());
    DWORD other = WAIT_FAILED;
    std::thread([&] { other = lock->EnterRead(50); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT) << "one write access is still held";
    EXPECT_TRUE(lock->LeaveWrite());
    EXPECT_FALSE(lock->LeaveWrite());
    std::thread([&] { other = lock->EnterRead(0); }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
    EXPECT_TRUE(lock->LeaveRead());
}

TEST(NamedRwLock, TimeoutsAreKept) {
    auto lock = NamedRwLock::Open(UniqueName("timeouts"));
    ASSERT_TRUE(lock);
    ASSERT_EQ(lock->EnterWrite(INFINITE), WAIT_OBJECT_0);
    // The write access is held to the end: each wait ends by its time alone (one that ignored
    // it would never end), and never before it.
    for (const DWORD timeout : {DWORD{0}, DWORD{200}}) {
        SCOPED_TRACE(timeout);
        DWORD result = WAIT_FAILED;
        const auto started = std::chrono::steady_clock::now();
        std::thread([&] { result = lock->EnterWrite(timeout); }).join();
        EXPECT_EQ(result, WAIT_TIMEOUT);
        EXPECT_GE(ElapsedMs(started), static_cast<long>(timeout) - 10);
    }
    EXPECT_TRUE(lock->LeaveWrite());
}

TEST(NamedRwLock, KilledWriterDoesNotBlockTheNextWriter) {
    const std::string name = UniqueName("deadwriter");
    Signal taken;
    auto lock = NamedRwLock::Open(name);
    ASSERT_TRUE(lock);
    const pid_t child = HoldInChild(name, true, taken, nullptr);
    ASSERT_TRUE(taken.Wait());
    EXPECT_EQ(lock->EnterWrite(50), WAIT_TIMEOUT);
    kill(child, SIGKILL);
    // Not reaped yet: the dead child is a zombie until the wait below.
    EXPECT_EQ(lock->EnterWrite(5000), WAIT_OBJECT_0);
    EXPECT_TRUE(lock->LeaveWrite());
    EXPECT_EQ(lock->EnterRead(0), WAIT_OBJECT_0);
    EXPECT_TRUE(lock->LeaveRead());
    Reap(child);
}

TEST(NamedRwLock, KilledReaderDoesNotBlockWritersAndLeavesNothingBehind) {
    const std::string name = UniqueName("deadreader");
    Signal taken;
    {
        auto lock = NamedRwLock::Open(name);
        ASSERT_TRUE(lock);
        const pid_t child = HoldInChild(name, false, taken, nullptr);
        ASSERT_TRUE(taken.Wait());
        EXPECT_EQ(lock->EnterWrite(50), WAIT_TIMEOUT);
        kill(child, SIGKILL);
        EXPECT_EQ(lock->EnterWrite(5000), WAIT_OBJECT_0);
        EXPECT_TRUE(lock->LeaveWrite());
        Reap(child);
    }
    // The dead child never closed its mapping; the last close still removed the object.
    EXPECT_FALSE(SharedObjectExists(name));
}

TEST(NamedRwLock, OpenAndCloseRacesKeepExclusionAndLeaveNothingBehind) {
    const std::string name = UniqueName("race");
    // A counter in memory shared with the children, raised without atomics under write access.
    auto* counter = static_cast<volatile int*>(
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(counter, MAP_FAILED);
    *counter = 0;
    constexpr int kChildren = 4;
    constexpr int kRounds = 150;
    std::vector<pid_t> children;
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(Spawn([&] {
            for (int round = 0; round < kRounds; ++round) {
                auto lock = NamedRwLock::Open(name); // opened and closed every round
                if (!lock || lock->EnterWrite(10000) != WAIT_OBJECT_0)
                    return 1;
                const int seen = *counter;
                if (round % 8 == 0)
                    usleep(100);
                *counter = seen + 1;
                lock->LeaveWrite();
            }
            return 0;
        }));
    }
    for (const pid_t child : children)
        EXPECT_EQ(Reap(child, 60000), 0);
    EXPECT_EQ(*counter, kChildren * kRounds);
    EXPECT_FALSE(SharedObjectExists(name));
    munmap(const_cast<int*>(counter), sizeof(int));
}

TEST(NamedRwLock, UnnamedLocksArePrivateAndSeparate) {
    auto first = NamedRwLock::Open("");
    auto second = NamedRwLock::Open("");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->EnterWrite(0), WAIT_OBJECT_0);
    DWORD other = WAIT_FAILED;
    std::thread([&] { other = second->EnterWrite(0); }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
    std::thread([&] { other = first->EnterRead(0); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    EXPECT_TRUE(first->LeaveWrite());
}

TEST(NamedRwLock, LocksOfOneNameInOneProcessAreOneLock) {
    const std::string name = UniqueName("same");
    auto first = NamedRwLock::Open(name);
    auto second = NamedRwLock::Open(name);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->EnterWrite(0), WAIT_OBJECT_0);
    DWORD other = WAIT_FAILED;
    std::thread([&] { other = second->EnterWrite(0); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    EXPECT_TRUE(second->LeaveWrite()); // the same thread's write access, through either
    first.reset();
    EXPECT_TRUE(SharedObjectExists(name));
    second.reset();
    EXPECT_FALSE(SharedObjectExists(name));
}

TEST(NamedRwLock, NamesWithSlashesAndOverlongNames) {
    const std::string slashed = UniqueName("a/b%c");
    EXPECT_EQ(NamedRwLock::SharedObjectName(slashed).find('/', 1), std::string::npos);
    EXPECT_NE(NamedRwLock::SharedObjectName("a/b"), NamedRwLock::SharedObjectName("a%2Fb"));
    auto lock = NamedRwLock::Open(slashed);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(SharedObjectExists(slashed));
    lock.reset();
    EXPECT_FALSE(SharedObjectExists(slashed));

    errno = 0;
    EXPECT_FALSE(NamedRwLock::Open(std::string(300, 'x')));
    EXPECT_EQ(errno, ENAMETOOLONG);
}

} // namespace

namespace {

TEST(NamedRwLock, LocksNeverClosedGoAwayWithTheirProcesses) {
    // A child that dies without closing leaves its object behind for the moment (unless another
    // test process, opening a named lock of its own meanwhile, has swept it already).
    const std::string killed = UniqueName("killed");
    const pid_t child = Spawn([&] {
        NamedRwLock::Open(killed).release()->EnterRead(0);
        return 0;
    });
    ASSERT_EQ(Reap(child), 0);

    // A new process removes such objects; a lock it never closes goes when it exits normally.
    const std::string leaked = UniqueName("leaked");
    const pid_t program = fork();
    if (program == 0) {
        setenv(kLeakVariable, leaked.c_str(), 1);
        // The program leaks its lock on purpose: a leak checker must not fail it for that.
        const char* options = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(),
               1);
        execl("/proc/self/exe", "named_rw_lock_leaker", static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_EQ(Reap(program), 0);
    EXPECT_FALSE(SharedObjectExists(killed));
    EXPECT_FALSE(SharedObjectExists(leaked));
}

} // namespace
