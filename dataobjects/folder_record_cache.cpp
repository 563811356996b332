#include "dataobjects/folder_record_cache.h"

#include <algorithm>

CFolderRecordCache::CFolderRecordCache(int slotCount) : m_cache(std::max(slotCount, 1)) {}

CComPtr<IRecordBuffer> CFolderRecordCache::Find(LONG recId) {
    IUnknown* cached = nullptr;
    CComPtr<IRecordBuffer> record;
    // Only record buffers are stored, each as the IUnknown of its IRecordBuffer face.
    if (m_cache.Get(static_cast<ULONG>(recId), &cached) == 0)
        record.Attach(static_cast<IRecordBuffer*>(cached));
    return record;
}

void CFolderRecordCache::Store(LONG recId, IRecordBuffer* record) {
    if (record != nullptr)
        m_cache.Put(static_cast<ULONG>(recId), record);
}

void CFolderRecordCache::Invalidate(LONG recId) {
    if (recId == -1)
        m_cache.Clear();
    else
        m_cache.Remove(static_cast<ULONG>(recId));
}

void CFolderRecordCache::Clear() {
    m_cache.Clear();
}

ULONG CFolderRecordCache::GetPutCount() const {
    ULONG puts = 0;
    m_cache.GetStats(nullptr, nullptr, &puts, nullptr, nullptr);
    return puts;
}
