#include "base/lru_cache.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kAgeLimit = 1 << 30;

std::string LockName(const void* lockMember) {
    char name[32];
    std::snprintf(name, sizeof name, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(lockMember)));
    return name;
}

void ReleaseAll(const std::vector<IUnknown*>& objects) {
    for (IUnknown* object : objects)
        object->Release();
}

} // namespace

// One slot: free (age 0, no object) or used (age at least 1, holding a reference). Key and
// object change under write access only; readers raise the age atomically.
struct LruCacheSlot {
    std::atomic<std::int32_t> age{0};
    IUnknown* object = nullptr;
    ULONG key = 0;

    bool Used() const { return age.load(std::memory_order_relaxed) != 0; }
    // Empties the slot and hands its object to the caller, who releases it outside the lock.
    IUnknown* Clear() {
        IUnknown* old = object;
        SetAge(0);
        key = 0;
        object = nullptr;
        return old;
    }
    // Clear, then hold a reference to the new object; returns the old object as Clear does.
    IUnknown* Set(ULONG newKey, IUnknown* newObject, std::int32_t newAge) {
        IUnknown* old = Clear();
        newObject->AddRef();
        object = newObject;
        key = newKey;
        SetAge(newAge);
        return old;
    }
    void SetAge(std::int32_t newAge) { age.exchange(newAge, std::memory_order_relaxed); }
    // One more read; the age stops at its largest value instead of overflowing.
    void Touch() {
        std::int32_t current = age.load(std::memory_order_relaxed);
        while (current != INT32_MAX &&
               !age.compare_exchange_weak(current, current + 1, std::memory_order_relaxed)) {
        }
    }
    IUnknown* GetObject() {
        object->AddRef();
        Touch();
        return object;
    }
};

LruCacheImpl::LruCacheImpl(int slotCount, std::int32_t ageLimit)
    : m_slotCount(std::max(slotCount, 1)), m_ageLimit(ageLimit), m_lock(LockName(&m_lock).c_str()),
      m_slots(new LruCacheSlot[static_cast<std::size_t>(m_slotCount)]) {
    m_index.reserve(static_cast<std::size_t>(m_slotCount));
    Renormalise();
}

LruCacheImpl::~LruCacheImpl() {
    for (int i = 0; i < m_slotCount; ++i) {
        if (IUnknown* object = m_slots[i].Clear())
            object->Release();
    }
}

IUnknown* LruCacheImpl::SetSlot(int slot, ULONG key, IUnknown* object, std::int32_t age) {
    IUnknown* old = ClearSlot(slot);
    m_slots[slot].Set(key, object, age);
    m_index.emplace(key, slot);
    return old;
}

IUnknown* LruCacheImpl::ClearSlot(int slot) {
    if (m_slots[slot].Used())
        m_index.erase(m_slots[slot].key);
    return m_slots[slot].Clear();
}

int LruCacheImpl::Put(ULONG key, IUnknown* object) {
    if (!object)
        return 4;
    ++m_puts;
    IUnknown* released = nullptr;
    {
        single_writer_guard guard(&m_lock);
        Renormalise();
        const int found = FindKey(key);
        if (found >= 0) {
            released = SetSlot(found, key, object, ++m_ageCounter);
            ++m_replacements;
        } else {
            const int victim = ChooseVictim();
            const std::int32_t age = m_slots[victim].age.load(std::memory_order_relaxed);
            if (age != 0)
                ++m_replacements;
            released = ClearSlot(victim);
            if (age >= m_ageCounter)
                m_ageCounter = age + 1;
            SetSlot(victim, key, object, ++m_ageCounter);
        }
    }
    if (released)
        released->Release();
    return 0;
}

int LruCacheImpl::Get(ULONG key, IUnknown** object) {
    ++m_lookups;
    multiple_reader_guard guard(&m_lock);
    if (!object)
        return 4;
    if (m_puts == 0)
        return 3;
    const int found = FindKey(key);
    if (found < 0)
        return 3;
    *object = m_slots[found].GetObject();
    ++m_reads;
    ++m_hits;
    return 0;
}

int LruCacheImpl::GetAt(int index, ULONG* key, IUnknown** object) {
    multiple_reader_guard guard(&m_lock);
    ++m_lookups;
    if (index < 0 || index >= m_slotCount)
        return 4;
    if (m_puts == 0 || !m_slots[index].Used())
        return 3;
    if (!object)
        return 4;
    if (key)
        *key = m_slots[index].key;
    *object = m_slots[index].GetObject();
    ++m_reads;
    ++m_hits;
    return 0;
}

int LruCacheImpl::Remove(ULONG key) {
    IUnknown* released = nullptr;
    {
        single_writer_guard guard(&m_lock);
        const int found = FindKey(key);
        if (found < 0)
            return 3;
        released = ClearSlot(found);
        ++m_removes;
    }
    released->Release();
    return 0;
}

int LruCacheImpl::Clear() {
    std::vector<IUnknown*> released;
    {
        single_writer_guard guard(&m_lock);
        for (int i = 0; i < m_slotCount; ++i) {
            if (!m_slots[i].Used())
                continue;
            released.push_back(ClearSlot(i));
            ++m_removes;
        }
    }
    ReleaseAll(released);
    return 0;
}

void LruCacheImpl::GetStats(ULONG* lookups, ULONG* hits, ULONG* puts, ULONG* removes,
                            ULONG* replacements) const {
    if (lookups)
        *lookups = m_lookups;
    if (hits)
        *hits = m_hits;
    if (puts)
        *puts = m_puts;
    if (removes)
        *removes = m_removes;
    if (replacements)
        *replacements = m_replacements;
}

int LruCacheImpl::FindKey(ULONG key) const {
    const auto found = m_index.find(key);
    return found != m_index.end() ? found->second : -1;
}

// The first free slot, else the first slot of the smallest age.
int LruCacheImpl::ChooseVictim() const {
    int victim = 0;
    std::int32_t smallest = INT32_MAX;
    for (int i = 0; i < m_slotCount; ++i) {
        const std::int32_t age = m_slots[i].age.load(std::memory_order_relaxed);
        if (age == 0)
            return i;
        if (age < smallest) {
            smallest = age;
            victim = i;
        }
    }
    return victim;
}

// Runs under write access (or before the cache is shared). Nothing to do while the counter and
// every age stay below the limit, which the bound on the ages shows without a pass over the slots
// until the reads since the last pass could have taken an age to the limit. Otherwise the counter
// and the ages are shifted down together so that the smallest of them is 1, which keeps every
// difference and so every later choice; only when their spread is still too wide are they
// replaced by their ranks, which keeps their order.
void LruCacheImpl::Renormalise() {
    const std::uint64_t reads = m_reads.load(std::memory_order_relaxed);
    const std::int64_t bound = std::max<std::int64_t>(m_ageBound, m_ageCounter);
    if (reads - m_readsAtBound < static_cast<std::uint64_t>(m_ageLimit) &&
        bound + static_cast<std::int64_t>(reads - m_readsAtBound) < m_ageLimit)
        return;
    std::vector<std::int32_t> values{m_ageCounter};
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_slots[i].Used())
            values.push_back(m_slots[i].age.load(std::memory_order_relaxed));
    }
    m_readsAtBound = reads;
    m_ageBound = *std::max_element(values.begin(), values.end());
    if (m_ageBound < m_ageLimit)
        return;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    const std::int32_t shift = values.front() - 1;
    const bool byRank = values.back() - shift >= m_ageLimit;
    const auto renewed = [&](std::int32_t value) {
        if (!byRank)
            return value - shift;
        return static_cast<std::int32_t>(std::lower_bound(values.begin(), values.end(), value) -
                                         values.begin() + 1);
    };
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_slots[i].Used())
            m_slots[i].SetAge(renewed(m_slots[i].age.load(std::memory_order_relaxed)));
    }
    m_ageCounter = renewed(m_ageCounter);
    m_ageBound = m_ageCounter;
    for (int i = 0; i < m_slotCount; ++i)
        m_ageBound =
            std::max<std::int64_t>(m_ageBound, m_slots[i].age.load(std::memory_order_relaxed));
}

LruCache::LruCache(int slotCount)
    : m_impl(slotCount >= 1 ? std::make_unique<LruCacheImpl>(slotCount, kAgeLimit) : nullptr) {}

LruCache::~LruCache() = default;

int LruCache::Put(ULONG key, IUnknown* object) {
    return m_impl ? m_impl->Put(key, object) : 2;
}
int LruCache::Get(ULONG key, IUnknown** object) {
    return m_impl ? m_impl->Get(key, object) : 2;
}
int LruCache::GetAt(int index, ULONG* key, IUnknown** object) {
    return m_impl ? m_impl->GetAt(index, key, object) : 2;
}
int LruCache::Remove(ULONG key) {
    return m_impl ? m_impl->Remove(key) : 2;
}
int LruCache::Clear() {
    return m_impl ? m_impl->Clear() : 2;
}
int LruCache::Size() const {
    return m_impl ? m_impl->Size() : 2;
}

void LruCache::GetStats(ULONG* lookups, ULONG* hits, ULONG* puts, ULONG* removes,
                        ULONG* replacements) const {
    if (m_impl) {
        m_impl->GetStats(lookups, hits, puts, removes, replacements);
        return;
    }
    for (ULONG* counter : {lookups, hits, puts, removes, replacements}) {
        if (counter)
            *counter = 0;
    }
}
