#include "base/semaphore_file.h"

#include "support/fault_remove.h"
#include "support/process_meeting.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(SemaphoreFile, HoldsTheFileUntilReleased) {
    {
        SemaphoreFile lock("job.lck", "host 4711");
        ASSERT_TRUE(lock.Lock());
        EXPECT_TRUE(lock.Lock()); // already held
        EXPECT_EQ(lock.LastError(), 0);
        EXPECT_EQ(ReadFile("job.lck"), "host 4711");

        // A second locker finds a young file and gives up at once, leaving it alone.
        SemaphoreFile other("job.lck", "other");
        EXPECT_FALSE(other.Lock());
        EXPECT_EQ(other.LastError(), EEXIST);
        EXPECT_FALSE(other.Release());
        EXPECT_EQ(ReadFile("job.lck"), "host 4711");

        EXPECT_TRUE(lock.Release());
        EXPECT_FALSE(std::filesystem::exists("job.lck"));
        EXPECT_FALSE(lock.Release());
        EXPECT_TRUE(other.Lock());
    }
    // The destructor released the second holder's file.
    EXPECT_FALSE(std::filesystem::exists("job.lck"));
}

TEST(SemaphoreFile, ContentRulesAndEmptyPath) {
    SemaphoreFile lock("a.lck", nullptr);
    EXPECT_FALSE(lock.SetContent("  "));
    ASSERT_TRUE(lock.Lock());
    EXPECT_EQ(ReadFile("a.lck"), "-");
    lock.Release();
    EXPECT_TRUE(lock.SetContent("pid 1"));
    ASSERT_TRUE(lock.Lock());
    EXPECT_EQ(ReadFile("a.lck"), "pid 1");

    SemaphoreFile blank(" ", "x");
    EXPECT_FALSE(blank.Lock());

    // A "\" in the path is a separator.
    std::filesystem::create_directory("dir");
    SemaphoreFile nested("dir\\b.lck", "");
    EXPECT_TRUE(nested.Lock());
    EXPECT_TRUE(std::filesystem::exists("dir/b.lck"));
}

TEST(SemaphoreFile, TakesOverAStaleFile) {
    WriteFile("stale.lck", "left behind");
    SemaphoreFile lock("stale.lck", "new holder");
    EXPECT_FALSE(lock.Lock()); // younger than a day
    lock.SetTimeout(0);        // any file created before now is stale
    ASSERT_TRUE(lock.Lock());
    EXPECT_EQ(ReadFile("stale.lck"), "new holder");

    // A lock file that cannot be examined as a file stays where it is.
    std::filesystem::create_directory("dir.lck");
    SemaphoreFile blocked("dir.lck/", "");
    blocked.SetTimeout(-100000);
    EXPECT_FALSE(blocked.Lock());
}

// A holder whose file was taken over as stale removes, on its release, only the file it made.
TEST(SemaphoreFile, AReleaseRemovesOnlyItsOwnFile) {
    SemaphoreFile first("held.lck", "first");
    ASSERT_TRUE(first.Lock());
    SemaphoreFile second("held.lck", "second");
    second.SetTimeout(-1); // the first one's file counts as left behind
    ASSERT_TRUE(second.Lock());
    EXPECT_FALSE(first.Release());
    EXPECT_EQ(ReadFile("held.lck"), "second");
    EXPECT_TRUE(second.Release());
    EXPECT_FALSE(std::filesystem::exists("held.lck"));
}

// Two processes find one file stale at once: the first is held just before it removes the file,
// the second comes then. One of them holds the lock file afterwards, never both (each keeps its
// file when it ends, as a holder that is still working would).
TEST(SemaphoreFile, TwoTakeOversAtOnceLeaveOneHolder) {
    constexpr int kTimeout = 2;
    const auto start = std::chrono::system_clock::now();
    WriteFile("stale.lck", "left behind");
    // Older than the time-out (whole seconds of a file system's clock), where a file made now is
    // not.
    std::this_thread::sleep_until(start + std::chrono::seconds(kTimeout + 1));
    const std::string path = std::filesystem::absolute("stale.lck").string();
    const auto takeOver = [](const char* holder) {
        auto* lock = new SemaphoreFile("stale.lck", holder); // never released
        lock->SetTimeout(kTimeout);
        return lock->Lock() ? 1 : 0;
    };
    testsupport::Meeting meeting;
    const pid_t first = testsupport::ForkCall([&] {
        testsupport::FaultRemove removals;
        removals.CallBeforeOf(path, 1, [&] { meeting.Arrive(); });
        return takeOver("first");
    });
    const auto [firstHeld, secondHeld] =
        testsupport::MeetWhileHeld(meeting, first, [&] { return takeOver("second"); });
    ASSERT_GE(firstHeld, 0);
    ASSERT_GE(secondHeld, 0);
    EXPECT_EQ(firstHeld + secondHeld, 1);
    const std::string holder = ReadFile("stale.lck");
    EXPECT_EQ(holder, firstHeld == 1 ? "first" : "second");
}

TEST(SemaphoreFile, ExcludesOtherThreads) {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> entered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            SemaphoreFile lock("shared.lck", "");
            for (int done = 0; done < 50;) {
                if (!lock.Lock())
                    continue;
                const int now = ++inside;
                most = std::max(most.load(), now);
                ++entered;
                --inside;
                ++done;
                lock.Release();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(entered, 300);
    EXPECT_EQ(most, 1);
}

} // namespace
