#pragma once
// LruCache: a fixed number of slots, each holding one reference to a COM object under a 32-bit
// key; putting a new key into a full cache replaces the least recently used slot. Any thread: Get
// and GetAt run together under the cache's named lock for reading, Put, Remove and Clear exclude
// them under it for writing. Replaced objects are released after the lock is given back.

#include "base/swmrg.h"
#include "platform/com/unknown.h"
#include "platform/com/win_types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>

struct LruCacheSlot;

// The cache behind an LruCache handle. A slot's age is set from the age counter when it is filled
// and raised by one on every read; the victim is a free slot, else the first of the smallest age.
// When the counter or an age reaches the age limit, they are renormalised (their order kept), so
// that neither overflows. An index from key to slot, changed under write access only, finds a
// key without a pass over the slots.
class LruCacheImpl {
public:
    // At least one slot; the age limit must exceed the slot count + 1.
    LruCacheImpl(int slotCount, std::int32_t ageLimit);
    ~LruCacheImpl();
    LruCacheImpl(const LruCacheImpl&) = delete;
    LruCacheImpl& operator=(const LruCacheImpl&) = delete;

    // The results as LruCache's below.
    int Put(ULONG key, IUnknown* object);
    int Get(ULONG key, IUnknown** object);
    int GetAt(int index, ULONG* key, IUnknown** object);
    int Remove(ULONG key);
    int Clear();
    int Size() const { return m_slotCount; }
    void GetStats(ULONG* lookups, ULONG* hits, ULONG* puts, ULONG* removes,
                  ULONG* replacements) const;

private:
    int FindKey(ULONG key) const;
    int ChooseVictim() const;
    // Fills or empties a slot and keeps the index in step; each returns the slot's old object for
    // the caller to release outside the lock.
    IUnknown* SetSlot(int slot, ULONG key, IUnknown* object, std::int32_t age);
    IUnknown* ClearSlot(int slot);
    void Renormalise();

    // Statistics, counted atomically since readers count too.
    std::atomic<ULONG> m_lookups{0};
    std::atomic<ULONG> m_hits{0};
    std::atomic<ULONG> m_puts{0};
    std::atomic<ULONG> m_removes{0};
    std::atomic<ULONG> m_replacements{0};
    std::int32_t m_ageCounter = 1; // changed under write access only
    int m_slotCount;
    std::int32_t m_ageLimit;
    CSWMRG m_lock; // named by its own address in lower-case hexadecimal
    std::unique_ptr<LruCacheSlot[]> m_slots;
    std::unordered_map<ULONG, int> m_index; // the slot of each cached key
    // Reads of a slot (each raises one age by one), counted under read access.
    std::atomic<std::uint64_t> m_reads{0};
    // No age exceeds m_ageBound + (m_reads - m_readsAtBound), since a slot is filled with an age
    // up to the counter and only reads raise it later. Changed under write access only.
    std::int64_t m_ageBound = 0;
    std::uint64_t m_readsAtBound = 0;
};

// Result codes: 0 done; 2 no cache; 3 not cached, an empty slot or nothing ever put; 4 a bad
// argument (a null object or result pointer, an index outside the slots).
class LruCache {
public:
    // A cache of slotCount slots; fewer than one slot makes no cache, and every call gives 2.
    explicit LruCache(int slotCount);
    // Releases every cached object.
    ~LruCache();
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // Caches object (with a reference of its own) under key, in the key's slot when it is cached
    // (counted as a replacement), else in a free slot or the least recently used one.
    int Put(ULONG key, IUnknown* object);
    // Hands out the key's object with a new reference, which the caller releases.
    int Get(ULONG key, IUnknown** object);
    // The key and object (new reference) of the slot at index 0 to Size() - 1; key may be null.
    int GetAt(int index, ULONG* key, IUnknown** object);
    // Frees the key's slot and releases its object.
    int Remove(ULONG key);
    // Frees every slot, counting a remove for each one in use.
    int Clear();
    // The number of slots (2 without a cache).
    int Size() const;
    // Copies the counters to the pointers that are not null; all 0 without a cache.
    void GetStats(ULONG* lookups, ULONG* hits, ULONG* puts, ULONG* removes,
                  ULONG* replacements) const;

private:
    std::unique_ptr<LruCacheImpl> m_impl;
};
