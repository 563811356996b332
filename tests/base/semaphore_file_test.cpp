#include "base/semaphore_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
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
