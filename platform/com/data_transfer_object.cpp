#include "platform/com/data_transfer_object.h"

#include "platform/com/com_object.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// A cached item: its format and the medium that holds it.
struct Item {
    FORMATETC format;
    STGMEDIUM medium;
};

bool SameItem(const FORMATETC& a, const FORMATETC& b) {
    return a.cfFormat == b.cfFormat && a.dwAspect == b.dwAspect && a.lindex == b.lindex;
}

// A copy of the block; null when memory runs out.
HGLOBAL CopyBlock(HGLOBAL block) {
    const std::size_t size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy == nullptr || size == 0)
        return copy;
    std::memcpy(GlobalLock(copy), GlobalLock(block), size);
    GlobalUnlock(block);
    GlobalUnlock(copy);
    return copy;
}

class DataTransferObject
    : public platform::com::ComObject<DataTransferObject, IDataObject, IDataSource> {
public:
    HRESULT EnumFormat(ULONG index, FORMATETC* format) override {
        if (format == nullptr)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_lock);
        if (index >= m_items.size())
            return S_FALSE;
        *format = m_items[index].format;
        return S_OK;
    }

    HRESULT QueryGetData(const FORMATETC* format) override {
        if (format == nullptr)
            return E_POINTER;
        std::lock_guard<std::mutex> guard(m_lock);
        return Find(*format) != nullptr ? S_OK : DV_E_FORMATETC;
    }

    HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr)
            return E_POINTER;
        medium->tymed = TYMED_NULL;
        medium->hGlobal = nullptr;
        std::lock_guard<std::mutex> guard(m_lock);
        const Item* item = Find(*format);
        if (item == nullptr)
            return DV_E_FORMATETC;
        switch (item->medium.tymed) {
        case TYMED_HGLOBAL:
            medium->hGlobal = CopyBlock(item->medium.hGlobal);
            if (medium->hGlobal == nullptr)
                return E_OUTOFMEMORY;
            break;
        case TYMED_ISTREAM:
            medium->pstm = item->medium.pstm;
            medium->pstm->AddRef();
            break;
        default:
            medium->pstg = item->medium.pstg;
            medium->pstg->AddRef();
            break;
        }
        medium->tymed = item->medium.tymed;
        return S_OK;
    }

    HRESULT CacheData(CLIPFORMAT format, STGMEDIUM* medium, const FORMATETC* details) override {
        if (medium == nullptr)
            return E_POINTER;
        Item item{details != nullptr ? *details : FORMATETC{format, DVASPECT_CONTENT, -1, 0},
                  *medium};
        medium->tymed = TYMED_NULL;
        medium->hGlobal = nullptr;
        item.format.cfFormat = format;
        item.format.tymed = item.medium.tymed;
        const bool held = (item.medium.tymed == TYMED_HGLOBAL && item.medium.hGlobal != nullptr) ||
                          (item.medium.tymed == TYMED_ISTREAM && item.medium.pstm != nullptr) ||
                          (item.medium.tymed == TYMED_ISTORAGE && item.medium.pstg != nullptr);
        if (!held) {
            ReleaseStgMedium(&item.medium);
            return E_INVALIDARG;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        for (Item& cached : m_items) {
            if (SameItem(cached.format, item.format)) {
                ReleaseStgMedium(&cached.medium);
                cached = item;
                return S_OK;
            }
        }
        try {
            m_items.push_back(item);
        } catch (const std::bad_alloc&) {
            ReleaseStgMedium(&item.medium);
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT CacheGlobalData(CLIPFORMAT format, HGLOBAL block, const FORMATETC* details) override {
        STGMEDIUM medium{};
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = block;
        return CacheData(format, &medium, details);
    }

    void FinalRelease() {
        for (Item& item : m_items)
            ReleaseStgMedium(&item.medium);
    }

private:
    // The item of the format, aspect and index on one of the format's media (held: the lock).
    const Item* Find(const FORMATETC& format) const {
        for (const Item& item : m_items) {
            if (SameItem(item.format, format) && (item.format.tymed & format.tymed) != 0)
                return &item;
        }
        return nullptr;
    }

    std::mutex m_lock;
    std::vector<Item> m_items; // in the order cached
};

} // namespace

namespace platform::com {

HRESULT CreateDataTransferObject(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    auto* made = new (std::nothrow) DataTransferObject;
    if (made == nullptr)
        return E_OUTOFMEMORY;
    made->AddRef();
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
}

} // namespace platform::com
