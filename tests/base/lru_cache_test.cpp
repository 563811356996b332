#include "base/lru_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> g_live{0};

// A counted object; onDestroy runs when the last reference goes.
class Counted : public IUnknown {
public:
    explicit Counted(int id = 0) : m_id(id) { ++g_live; }
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) {
            if (onDestroy)
                onDestroy();
            --g_live;
            delete this;
        }
        return left;
    }
    int Id() const { return m_id; }
    ULONG Refs() const { return m_refs; }
    std::function<void()> onDestroy;

private:
    virtual ~Counted() = default;
    std::atomic<ULONG> m_refs{1}; // the creator's reference
    int m_id;
};

int IdOf(IUnknown* object) {
    return static_cast<Counted*>(object)->Id();
}

// Puts a new object under key and drops the creator's reference.
void PutNew(LruCache& cache, ULONG key, int id) {
    auto* object = new Counted(id);
    EXPECT_EQ(cache.Put(key, object), 0);
    object->Release();
}

bool Cached(LruCache& cache, ULONG key) {
    IUnknown* object = nullptr;
    const int result = cache.Get(key, &object);
    if (result == 0)
        object->Release();
    return result == 0;
}

struct Stats {
    ULONG lookups = 0, hits = 0, puts = 0, removes = 0, replacements = 0;
};

Stats StatsOf(const LruCache& cache) {
    Stats s;
    cache.GetStats(&s.lookups, &s.hits, &s.puts, &s.removes, &s.replacements);
    return s;
}

TEST(LruCache, ReplacesTheLeastRecentlyUsed) {
    {
        LruCache cache(2);
        PutNew(cache, 1, 1);
        PutNew(cache, 2, 2);
        EXPECT_TRUE(Cached(cache, 1));
        EXPECT_TRUE(Cached(cache, 1));
        PutNew(cache, 3, 3);
        EXPECT_FALSE(Cached(cache, 2));
        EXPECT_TRUE(Cached(cache, 1));
        EXPECT_TRUE(Cached(cache, 3));
        const Stats s = StatsOf(cache);
        EXPECT_EQ(s.replacements, 1u);
        EXPECT_EQ(s.puts, 3u);
        EXPECT_EQ(s.lookups, 5u);
        EXPECT_EQ(s.hits, 4u);
        EXPECT_EQ(g_live, 2); // the replaced object was released

        // Equal ages: the first slot goes.
        LruCache fresh(3);
        PutNew(fresh, 10, 10);
        PutNew(fresh, 11, 11);
        PutNew(fresh, 12, 12);
        PutNew(fresh, 13, 13);
        EXPECT_FALSE(Cached(fresh, 10));
        EXPECT_TRUE(Cached(fresh, 11));
    }
    EXPECT_EQ(g_live, 0); // the destructor released the rest
}

TEST(LruCache, PutOfACachedKeyReplacesItsObject) {
    LruCache cache(2);
    auto* first = new Counted(1);
    cache.Put(7, first);
    PutNew(cache, 8, 8);
    ASSERT_EQ(first->Refs(), 2u);
    PutNew(cache, 7, 2);
    EXPECT_EQ(first->Refs(), 1u); // released by the cache
    IUnknown* got = nullptr;
    ASSERT_EQ(cache.Get(7, &got), 0);
    EXPECT_EQ(IdOf(got), 2);
    got->Release();
    EXPECT_TRUE(Cached(cache, 8)); // no slot was taken for the key again
    const Stats s = StatsOf(cache);
    EXPECT_EQ(s.replacements, 1u);
    first->Release();
}

TEST(LruCache, ResultCodes) {
    LruCache cache(2);
    IUnknown* object = nullptr;
    ULONG key = 0;
    EXPECT_EQ(cache.Get(1, &object), 3); // nothing ever put
    EXPECT_EQ(cache.GetAt(0, &key, &object), 3);
    EXPECT_EQ(cache.Get(1, nullptr), 4);
    PutNew(cache, 5, 5);
    EXPECT_EQ(cache.Get(6, &object), 3);
    EXPECT_EQ(cache.GetAt(2, &key, &object), 4); // index equal to the slot count
    EXPECT_EQ(cache.GetAt(-1, &key, &object), 4);
    EXPECT_EQ(cache.GetAt(1, &key, &object), 3); // a free slot
    EXPECT_EQ(cache.GetAt(0, &key, nullptr), 4);
    ASSERT_EQ(cache.GetAt(0, &key, &object), 0);
    EXPECT_EQ(key, 5u);
    EXPECT_EQ(IdOf(object), 5);
    object->Release();
    EXPECT_EQ(cache.GetAt(0, nullptr, &object), 0);
    object->Release();
    EXPECT_EQ(cache.Put(9, nullptr), 4);
    EXPECT_EQ(cache.Remove(6), 3);
    EXPECT_EQ(cache.Size(), 2);

    LruCache none(0);
    EXPECT_EQ(none.Put(1, nullptr), 2);
    EXPECT_EQ(none.Get(1, &object), 2);
    EXPECT_EQ(none.GetAt(0, &key, &object), 2);
    EXPECT_EQ(none.Remove(1), 2);
    EXPECT_EQ(none.Clear(), 2);
    EXPECT_EQ(none.Size(), 2);
    ULONG puts = 7;
    none.GetStats(nullptr, nullptr, &puts, nullptr, nullptr);
    EXPECT_EQ(puts, 0u);
}

TEST(LruCache, RemoveAndClear) {
    LruCache cache(3);
    PutNew(cache, 1, 1);
    PutNew(cache, 2, 2);
    IUnknown* held = nullptr;
    ASSERT_EQ(cache.Get(1, &held), 0);
    EXPECT_EQ(cache.Remove(1), 0);
    EXPECT_FALSE(Cached(cache, 1));
    EXPECT_EQ(IdOf(held), 1); // still alive for its holder
    EXPECT_EQ(g_live, 2);
    held->Release();
    EXPECT_EQ(g_live, 1);

    PutNew(cache, 3, 3);
    EXPECT_EQ(cache.Clear(), 0);
    EXPECT_EQ(g_live, 0);
    EXPECT_EQ(StatsOf(cache).removes, 3u);
    for (ULONG key : {1u, 2u, 3u})
        EXPECT_FALSE(Cached(cache, key));
}

// Renormalising the ages when they reach the limit changes no choice of the cache: a cache with
// a tiny limit replaces the same keys as one that never reaches its limit.
TEST(LruCache, RenormalisingKeepsTheChoices) {
    LruCacheImpl small(3, 8);
    LruCacheImpl large(3, 1 << 30);
    auto put = [](LruCacheImpl& cache, ULONG key) {
        auto* object = new Counted(static_cast<int>(key));
        EXPECT_EQ(cache.Put(key, object), 0);
        object->Release();
    };
    auto keyAt = [](LruCacheImpl& cache, int index) {
        ULONG key = 0;
        IUnknown* object = nullptr;
        if (cache.GetAt(index, &key, &object) != 0)
            return -1L;
        object->Release();
        return static_cast<long>(key);
    };
    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step) {
        const ULONG key = random() % 6;
        put(small, key);
        put(large, key);
        // Read some slots, the same in both, so that the ages drift apart.
        for (int index = 0; index < 3; ++index) {
            if (random() % 2 == 0)
                continue;
            EXPECT_EQ(keyAt(small, index), keyAt(large, index)) << step;
        }
    }
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(keyAt(small, index), keyAt(large, index));

    // A slot read far more often than the limit keeps its lead over the others.
    for (int i = 0; i < 100; ++i)
        keyAt(small, 0);
    const long kept = keyAt(small, 0);
    put(small, 100);
    put(small, 101);
    EXPECT_EQ(keyAt(small, 0), kept);
}

// Over a long run of puts, reads, removes and clears, a key is found exactly when a slot holds
// it, with that slot's object: finding a key never strays from what the slots hold.
TEST(LruCache, FindsExactlyTheKeysItsSlotsHold) {
    const int live = g_live;
    LruCache cache(5);
    std::mt19937 random(11);
    for (int step = 0; step < 3000; ++step) {
        const ULONG key = random() % 9;
        switch (random() % 10) {
        case 0:
            cache.Remove(key);
            break;
        case 1:
            if (step % 7 == 0)
                cache.Clear();
            break;
        case 2:
        case 3:
            Cached(cache, key);
            break;
        default:
            PutNew(cache, key, step);
        }
        std::vector<int> heldBy(9, -1);
        for (int index = 0; index < cache.Size(); ++index) {
            ULONG held = 0;
            IUnknown* object = nullptr;
            if (cache.GetAt(index, &held, &object) != 0)
                continue;
            ASSERT_LT(held, 9u);
            EXPECT_EQ(heldBy[held], -1) << "key " << held << " in two slots, step " << step;
            heldBy[held] = IdOf(object);
            object->Release();
        }
        for (ULONG probe = 0; probe < 9; ++probe) {
            IUnknown* object = nullptr;
            const int result = cache.Get(probe, &object);
            if (heldBy[probe] < 0) {
                EXPECT_EQ(result, 3) << "key " << probe << ", step " << step;
                continue;
            }
            ASSERT_EQ(result, 0) << "key " << probe << ", step " << step;
            EXPECT_EQ(IdOf(object), heldBy[probe]) << "key " << probe << ", step " << step;
            object->Release();
        }
    }
    cache.Clear();
    EXPECT_EQ(g_live, live);
}

// A released object may call the cache from another thread while it goes away: the cache has
// given its lock back by then. Run in a child so that a hang cannot stop the tests.
TEST(LruCache, ReleasesObjectsOutsideTheLock) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::atomic<int> reached{0};
        {
            LruCache cache(1);
            auto* object = new Counted(1);
            object->onDestroy = [&] {
                std::thread([&] {
                    IUnknown* other = nullptr;
                    if (cache.Get(2, &other) == 0)
                        other->Release();
                    reached = 1;
                }).join();
            };
            cache.Put(1, object);
            object->Release();
            PutNew(cache, 2, 2); // replaces and releases object 1
        }
        _exit(reached == 1 ? 0 : 1);
    }
    int status = 0;
    for (int waited = 0; waited < 6000 && waitpid(pid, &status, WNOHANG) == 0; ++waited)
        usleep(10000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the release waited for the cache's lock";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(LruCache, ConcurrentGetsAndPuts) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 3000;
    std::atomic<ULONG> putsMade{0};
    std::atomic<ULONG> getsMade{0};
    {
        LruCache cache(16);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                std::mt19937 random(static_cast<unsigned>(t));
                for (int i = 0; i < kRounds; ++i) {
                    const ULONG key = random() % 40;
                    IUnknown* object = nullptr;
                    ++getsMade;
                    if (cache.Get(key, &object) == 0) {
                        EXPECT_EQ(static_cast<ULONG>(IdOf(object)), key);
                        object->Release();
                    } else if (i % 3 == 0) {
                        ++putsMade;
                        PutNew(cache, key, static_cast<int>(key));
                    }
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        const Stats s = StatsOf(cache);
        EXPECT_EQ(s.puts, putsMade.load());
        EXPECT_EQ(s.lookups, getsMade.load());
        EXPECT_LE(s.hits, s.lookups);
        EXPECT_GT(s.hits, 0u);
        EXPECT_LE(g_live, 16);
    }
    EXPECT_EQ(g_live, 0);
}

} // namespace
