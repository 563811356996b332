/*
 * Checks the state of a Configuration before Init and Load, and that its lock counts how often the
 * owning thread has entered.
 */
#include "configuration/configuration.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ConfigurationTest, StartsWithoutLayersWithChangesSuspendedAndARecursiveLock) {
    Configuration configuration;
    EXPECT_TRUE(configuration.GetProfileLayers().IsEmpty());
    EXPECT_TRUE(configuration.GetChangeSet().IsRecordingSuspended());
    EXPECT_TRUE(configuration.GetChangeSet().AreListenersSuspended());

    // The owner may enter again; another thread waits until it has left as often.
    LPCRITICAL_SECTION lock = configuration.GetCriticalSection();
    EnterCriticalSection(lock);
    // The owner now holds the lock twice, so it takes both calls of LeaveCriticalSection below
    // before another thread can enter.
    EXPECT_TRUE(TryEnterCriticalSection(lock));
    bool taken = true;
    std::thread([&] { taken = TryEnterCriticalSection(lock); }).join();
    EXPECT_FALSE(taken);
    LeaveCriticalSection(lock);
    LeaveCriticalSection(lock);
    std::thread([&] {
        taken = TryEnterCriticalSection(lock);
        if (taken)
            LeaveCriticalSection(lock);
    }).join();
    EXPECT_TRUE(taken);
}

} // namespace
