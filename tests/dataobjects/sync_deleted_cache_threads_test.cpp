// The deleted-record cache shared by threads: while some threads add and look up ids and another
// checks with new generations as the clock runs past windows, a lookup sees a whole entry or none,
// never ids of another key or a half-emptied cache.
#include "dataobjects/sync_deleted_cache.h"

#include "sync_deleted_cache_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using deletedcachetest::g_seconds;

TEST(SyncDeletedCacheThreads, LookupsSeeWholeEntriesWhileAnotherThreadEmptiesTheCache) {
    const deletedcachetest::TestClock clock;
    constexpr int kWriters = 4;
    constexpr ULONG kIdsPerWriter = 400;
    std::atomic<bool> writing{true};

    // Each writer adds its ids w * 1000 + 1 ... under its own key, twice over (the cache may be
    // emptied in between), and looks its key up after each add.
    std::vector<std::thread> writers;
    std::vector<std::string> faults(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w, &faults] {
            RecIdKeyHelper key;
            key.AppendDouble(w, false);
            const ULONG first = static_cast<ULONG>(w) * 1000 + 1;
            for (int round = 0; round < 2; ++round) {
                for (ULONG id = first; id < first + kIdsPerWriter; ++id) {
                    SyncDeletedCacheAdd("T", &key, id);
                    std::set<ULONG> ids;
                    const ULONG count = SyncDeletedCacheLookup("T", &key, &ids);
                    if (count != ids.size())
                        faults[w] = "the count is not the set's size";
                    for (const ULONG found : ids)
                        if (found < first || found >= first + kIdsPerWriter)
                            faults[w] = "id " + std::to_string(found) + " of another key";
                }
            }
        });
    }
    std::thread checker([&] {
        ULONG generation = 0;
        while (writing) {
            g_seconds += 20;
            SyncDeletedCacheCheck(++generation);
        }
    });
    for (std::thread& t : writers)
        t.join();
    writing = false;
    checker.join();
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(faults[w], "") << "writer " << w;
}

} // namespace
