/*
 * Keeps record buffers by id on top of an LruCache that comes into being with the first stored
 * record. Storing creates and publishes it once; the other operations fetch the published pointer
 * and treat null as an empty cache.
 */
#include "dataobjects/folder_record_cache.h"

#include <algorithm>

// A count of zero or less becomes one slot.
CFolderRecordCache::CFolderRecordCache(int slotCount) : m_slotCount(std::max(slotCount, 1)) {}

CComPtr<IRecordBuffer> CFolderRecordCache::Find(LONG recId) {
    IUnknown* cached = nullptr;
    CComPtr<IRecordBuffer> record;
    // Only record buffers are stored, each as the IUnknown of its IRecordBuffer face.
    if (LruCache* cache = Made(); cache && cache->Get(static_cast<ULONG>(recId), &cached) == 0)
        record.Attach(static_cast<IRecordBuffer*>(cached));
    return record;
}

void CFolderRecordCache::Store(LONG recId, IRecordBuffer* record) {
    if (record == nullptr)
        return;
    // Threads that store first at the same moment still make one cache; the others wait until it
    // is ready.
    std::call_once(m_making, [this] {
        m_cache = std::make_unique<LruCache>(m_slotCount);
        // Pairs with the acquire load in Made, so a thread that sees the pointer also sees the
        // finished LruCache.
        m_made.store(m_cache.get(), std::memory_order_release);
    });
    Made()->Put(static_cast<ULONG>(recId), record);
}

void CFolderRecordCache::Invalidate(LONG recId) {
    LruCache* cache = Made();
    if (cache == nullptr)
        return;
    if (recId == -1)
        cache->Clear();
    else
        cache->Remove(static_cast<ULONG>(recId));
}

void CFolderRecordCache::Clear() {
    if (LruCache* cache = Made())
        cache->Clear();
}

void CFolderRecordCache::ForEachRecord(
    const std::function<void(LONG recId, IRecordBuffer* record)>& visit) {
    LruCache* cache = Made();
    if (cache == nullptr)
        return;
    for (int slot = 0; slot < cache->Size(); ++slot) {
        ULONG recId = 0;
        IUnknown* cached = nullptr;
        if (cache->GetAt(slot, &recId, &cached) != 0)
            continue;
        // Holds the record during the visit, even if visit drops it from the cache.
        CComPtr<IRecordBuffer> record;
        record.Attach(static_cast<IRecordBuffer*>(cached));
        visit(static_cast<LONG>(recId), record);
    }
}

ULONG CFolderRecordCache::GetPutCount() const {
    ULONG puts = 0;
    if (const LruCache* cache = Made())
        cache->GetStats(nullptr, nullptr, &puts, nullptr, nullptr);
    return puts;
}
