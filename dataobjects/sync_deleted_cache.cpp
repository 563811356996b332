#include "dataobjects/sync_deleted_cache.h"

#include "base/swmrg.h"
#include "dataobjects/rec_id_key_helper.h"
#include "platform/os/thread.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

// Seconds a window runs before a check may empty the cache.
constexpr std::int64_t kWindowSeconds = 15;
constexpr std::size_t kMaskSize = 4;

std::int64_t SystemSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::atomic<SyncDeletedCacheClock> g_clock{nullptr};

std::int64_t Now() {
    const SyncDeletedCacheClock clock = g_clock.load();
    return clock ? clock() : SystemSeconds();
}

// What the key order compares of a packed key: whether it has a present value, its type mask and
// the bytes of its first run of present values. Values outside that run take no part, so keys
// that differ only there are one entry.
struct SyncKey {
    explicit SyncKey(const RecIdKeyHelper& key) : spanned(key.HasPresentValue()) {
        const std::span<const unsigned char> blob = key.Bytes();
        if (!spanned || blob.size() < kMaskSize)
            return;
        // The mask is stored little-endian.
        for (std::size_t i = kMaskSize; i-- > 0;)
            mask = (mask << 8) | blob[i];
        const std::size_t start = std::min(blob.size(), kMaskSize + key.SpanStart());
        const std::size_t end = std::clamp(kMaskSize + key.SpanEnd(), start, blob.size());
        span.assign(blob.begin() + static_cast<std::ptrdiff_t>(start),
                    blob.begin() + static_cast<std::ptrdiff_t>(end));
    }

    bool spanned;
    std::uint32_t mask = 0;
    std::vector<unsigned char> span;
};

struct SyncKeyLess {
    bool operator()(const SyncKey& a, const SyncKey& b) const {
        if (!a.spanned || !b.spanned)
            return !a.spanned && b.spanned;
        if (a.mask != b.mask)
            return a.mask < b.mask;
        // Unsigned bytes over the shorter span, then the shorter span first.
        return a.span < b.span;
    }
};

std::string LockName(const void* lockMember) {
    char name[100];
    std::snprintf(name, sizeof name, "_%d_%lld_VTL_SYNC_DELETED_CACHE",
                  static_cast<int>(GetCurrentProcessId()),
                  static_cast<long long>(reinterpret_cast<std::intptr_t>(lockMember)));
    return name;
}

} // namespace

// The cache behind the SyncDeletedCache functions: table name (case-sensitive) -> packed key ->
// record ids. The lock guards the maps and the validity fields together, so that a lookup never
// sees a half-emptied cache.
class CSyncDeletedCache {
public:
    CSyncDeletedCache() : m_lock(std::make_unique<CSWMRG>(LockName(&m_lock).c_str())) {}

    ULONG Lookup(const char* table, const RecIdKeyHelper& key, std::set<ULONG>& ids) {
        multiple_reader_guard guard(m_lock.get());
        if (m_invalid)
            return 0;
        const auto keys = m_tables.find(table);
        if (keys == m_tables.end())
            return 0;
        const auto found = keys->second.find(SyncKey(key));
        if (found == keys->second.end())
            return 0;
        ids = found->second;
        return static_cast<ULONG>(ids.size());
    }

    void Add(const char* table, const RecIdKeyHelper& key, ULONG id) {
        single_writer_guard guard(m_lock.get());
        m_tables[table][SyncKey(key)].insert(id);
        m_invalid = false;
    }

    bool Check(ULONG generation) {
        single_writer_guard guard(m_lock.get());
        if (m_invalid)
            return false;
        const std::int64_t now = Now();
        if (m_windowEnd == 0) {
            m_windowEnd = now + kWindowSeconds;
            m_generation = generation;
            return false;
        }
        if (now <= m_windowEnd || generation == m_generation)
            return false;
        m_tables.clear();
        m_invalid = true;
        m_windowEnd = 0;
        m_generation = 0;
        return true;
    }

private:
    using KeyMap = std::map<SyncKey, std::set<ULONG>, SyncKeyLess>;

    std::map<std::string, KeyMap> m_tables;
    std::unique_ptr<CSWMRG> m_lock;
    // The record-id count when the window began; 0 without a window.
    ULONG m_generation = 0;
    // The window's end in seconds since 1970; 0 while no window runs.
    std::int64_t m_windowEnd = 0;
    bool m_invalid = true;
};

namespace {

// Made on first use, so that no static initialiser depends on another's order; destroyed when the
// process ends, which gives its named lock back.
CSyncDeletedCache& Cache() {
    static CSyncDeletedCache cache;
    return cache;
}

} // namespace

ULONG SyncDeletedCacheLookup(const char* table, RecIdKeyHelper* key, std::set<ULONG>* ids) {
    return table && key && ids ? Cache().Lookup(table, *key, *ids) : 0;
}

void SyncDeletedCacheAdd(const char* table, RecIdKeyHelper* key, ULONG id) {
    if (table && key)
        Cache().Add(table, *key, id);
}

bool SyncDeletedCacheCheck(ULONG generation) {
    return Cache().Check(generation);
}

void SetSyncDeletedCacheClock(SyncDeletedCacheClock clock) {
    g_clock.store(clock);
}
