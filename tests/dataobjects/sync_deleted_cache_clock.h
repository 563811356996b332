#pragma once
// Test support of the deleted-record cache: a clock of the test's own in place of the cache's, and
// the process-wide cache emptied through its own rule, so that a test starts from an invalid
// cache whatever ran before it in the process.

#include "dataobjects/rec_id_key_helper.h"
#include "dataobjects/sync_deleted_cache.h"

#include <atomic>
#include <cstdint>

namespace deletedcachetest {

inline std::atomic<std::int64_t> g_seconds{1000000};

inline std::int64_t TestSeconds() {
    return g_seconds.load();
}

// Makes the cache valid, starts a window when none runs, and checks after its end with a
// generation that differs from the window's (one of 1 and 2 does).
inline void EmptySyncDeletedCache() {
    RecIdKeyHelper key;
    key.AppendDouble(0.0, false);
    SyncDeletedCacheAdd("", &key, 1);
    SyncDeletedCacheCheck(0);
    g_seconds += 1000;
    if (!SyncDeletedCacheCheck(1))
        SyncDeletedCacheCheck(2);
}

// The test clock in force for the object's life, the cache emptied at its start.
class TestClock {
public:
    TestClock() {
        SetSyncDeletedCacheClock(&TestSeconds);
        EmptySyncDeletedCache();
    }
    ~TestClock() { SetSyncDeletedCacheClock(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
};

} // namespace deletedcachetest
