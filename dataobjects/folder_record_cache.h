#pragma once
// CFolderRecordCache: a folder's record buffers by record id, in an LruCache of as many slots as
// the process-wide record-cache size when the folder was made. A hit hands out the cached buffer
// itself, so every reader of an id gets the same record buffer until it leaves the cache. Any
// thread: the LruCache's own lock guards the slots; buffers are released outside it. The LruCache
// (and its shared lock) is made by the first Store: until then every id is a miss.

#include "base/lru_cache.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/com/com_ptr.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CFolderRecordCache {
public:
    // A cache of slotCount slots (at least one).
    explicit CFolderRecordCache(int slotCount);

    // The cached record of the id with a reference of the caller's, or null.
    CComPtr<IRecordBuffer> Find(LONG recId);
    // Caches the record under the id; an id already cached gets the record in its own slot.
    void Store(LONG recId, IRecordBuffer* record);
    // Drops the id's record (nothing when it is not cached); -1 drops every record.
    void Invalidate(LONG recId);
    // Drops every record.
    void Clear();
    // Calls visit with the record id and record of each slot in use, in slot order; each slot is
    // read under the cache's lock and visited outside it, so visit may drop records.
    void ForEachRecord(const std::function<void(LONG recId, IRecordBuffer* record)>& visit);
    // How many records the cache has stored since it was made (drops do not lower it).
    ULONG GetPutCount() const;

private:
    // The LruCache once the first Store made it, else null.
    LruCache* Made() const { return m_made.load(std::memory_order_acquire); }

    const int m_slotCount;
    std::once_flag m_making;
    std::unique_ptr<LruCache> m_cache;
    std::atomic<LruCache*> m_made{nullptr};
};
