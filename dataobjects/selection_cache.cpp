// The session's selection cache: results by key in least-recently-used slots, found through the
// key map, dropped by key, by view or all at once.
#include "dataobjects/selection_cache.h"

#include "base/crit_sec_guard.h"
#include "dataobjects/vantrel_selection.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"

#include <cctype>
#include <new>

namespace {

// What a slot holds: one reference to a cached selection. The slots let it go only under the
// cache's lock; its last release then hands the selection to the cache's dropped list instead of
// releasing it there.
class CachedResult : public platform::com::ComObject<CachedResult, IUnknown> {
public:
    CachedResult(CVantrelSelection* selection, std::vector<CVantrelSelection*>& dropped)
        : m_selection(selection), m_dropped(dropped) {
        m_selection->AddRef();
    }
    void FinalRelease() { m_dropped.push_back(m_selection); }
    CVantrelSelection* Selection() const { return m_selection; }

private:
    CVantrelSelection* m_selection;
    std::vector<CVantrelSelection*>& m_dropped;
};

// Whether the key belongs to the view: its first characters are the view name in any case and
// the next one is a blank.
bool IsKeyOfView(const std::string& key, const std::string& viewName) {
    const size_t n = viewName.size();
    if (key.size() <= n || key[n] != ' ')
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(key[i])) !=
            std::tolower(static_cast<unsigned char>(viewName[i])))
            return false;
    }
    return true;
}

} // namespace

CSelectionCache::CSelectionCache(int capacity) : m_results(capacity), m_capacity(capacity) {
    InitializeCriticalSection(&m_lock);
}

CSelectionCache::~CSelectionCache() {
    m_results.Clear();
    ReleaseDropped(m_dropped);
    DeleteCriticalSection(&m_lock);
}

void CSelectionCache::ReleaseDropped(std::vector<CVantrelSelection*>& dropped) {
    for (CVantrelSelection* selection : dropped)
        selection->Release();
    dropped.clear();
}

LONG CSelectionCache::FindSlot(const std::string& key) {
    const CritSecGuard guard(&m_lock);
    const auto found = m_keys.find(key);
    return found != m_keys.end() ? found->second : -1;
}

void CSelectionCache::EraseKey(const std::string& key) {
    const CritSecGuard guard(&m_lock);
    m_keys.erase(key);
}

bool CSelectionCache::Lookup(const std::string& key, CVantrelSelection** selection,
                             LONG removeFlag) {
    if (selection != nullptr)
        *selection = nullptr;
    if (m_capacity < 1)
        return false;
    bool found = false;
    std::vector<CVantrelSelection*> dropped;
    {
        const CritSecGuard guard(&m_lock);
        const LONG slot = FindSlot(key);
        if (removeFlag >= 1) {
            if (slot != -1) {
                m_results.Remove(static_cast<ULONG>(slot));
                EraseKey(key);
            }
        } else if (slot != -1) {
            IUnknown* held = nullptr;
            if (m_results.Get(static_cast<ULONG>(slot), &held) == 0) {
                void* object = nullptr;
                held->QueryInterface(IID_NULL, &object);
                CVantrelSelection* cached = static_cast<CachedResult*>(object)->Selection();
                // A reference of the caller's own: a reader's Insert may replace the slot
                // before the caller has copied from it.
                if (selection != nullptr) {
                    cached->AddRef();
                    *selection = cached;
                    found = true;
                }
                held->Release();
            } else {
                EraseKey(key);
            }
        }
        dropped.swap(m_dropped);
    }
    ReleaseDropped(dropped);
    return found;
}

bool CSelectionCache::Insert(const std::string& key, CVantrelSelection& selection) {
    if (m_capacity < 1)
        return false;
    CComPtr<IVantrelSelection> clone;
    if (FAILED(selection.Clone(&clone)) || clone == nullptr)
        return false;
    void* object = nullptr;
    clone->QueryInterface(IID_NULL, &object);
    CachedResult* held =
        new (std::nothrow) CachedResult(static_cast<CVantrelSelection*>(object), m_dropped);
    if (held == nullptr)
        return false;
    bool stored = false;
    std::vector<CVantrelSelection*> dropped;
    {
        const CritSecGuard guard(&m_lock);
        held->AddRef();
        LONG slot = FindSlot(key);
        if (slot == -1) {
            slot = ++m_slotCounter;
            m_keys[key] = slot;
        }
        stored = m_results.Put(static_cast<ULONG>(slot), held) == 0;
        // The slot holds its own reference now; without it this was the last one.
        held->Release();
        dropped.swap(m_dropped);
    }
    ReleaseDropped(dropped);
    return stored;
}

bool CSelectionCache::Invalidate(const std::string& viewName) {
    if (m_capacity < 1)
        return false;
    bool done = true;
    std::vector<CVantrelSelection*> dropped;
    {
        const CritSecGuard guard(&m_lock);
        if (viewName.empty()) {
            m_keys.clear();
            done = m_results.Clear() == 0;
        } else {
            for (auto it = m_keys.begin(); it != m_keys.end();) {
                if (IsKeyOfView(it->first, viewName)) {
                    m_results.Remove(static_cast<ULONG>(it->second));
                    it = m_keys.erase(it);
                } else {
                    ++it;
                }
            }
        }
        dropped.swap(m_dropped);
    }
    ReleaseDropped(dropped);
    return done;
}
