// Copying a whole selection (clones and cached results) and replacing or clearing its entries.
// Each member is read from the source under the source's lock and then written here under this
// selection's lock, so that no lock of one selection is held while one of the other is taken.
#include "dataobjects/vantrel_selection.h"

#include "base/crit_sec_guard.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_ptr.h"

#include <utility>

HRESULT CVantrelSelection::CopyFrom(CVantrelSelection& source, bool reversalAllowed) {
    if (&source == this)
        return S_OK;
    CComPtr<IVantrelFolder> folder;
    source.get_Folder(&folder);
    CComBSTR criteria;
    CComBSTR sortText;
    CComBSTR sortDirection;
    LONG directionGiven = 0;
    LONG sortOrder = 0;
    {
        const CritSecGuard guard(&source.m_definitionLock);
        criteria = source.m_criteria;
        sortText = source.m_sortText;
        sortDirection = source.m_sortDirection;
        directionGiven = source.m_directionGiven;
        sortOrder = source.m_sortOrder;
    }
    bool reverse = false;
    {
        const CritSecGuard guard(&m_definitionLock);
        // A cached result read in the other direction of the same sort field serves this one
        // in reverse; this selection keeps its own sort then.
        reverse = reversalAllowed && sortOrder != m_sortOrder;
        m_criteria = criteria;
        if (!reverse) {
            m_sortText = sortText;
            m_sortDirection = sortDirection;
            m_directionGiven = directionGiven;
            m_sortOrder = sortOrder;
        }
    }
    std::vector<Entry> entries;
    std::unordered_map<LONG, LONG> positions;
    LONG total = 0;
    {
        const CritSecGuard guard(&source.m_entriesLock);
        if (reverse) {
            entries.assign(source.m_entries.rbegin(), source.m_entries.rend());
        } else {
            entries = source.m_entries;
            positions = source.m_positions;
        }
    }
    {
        const CritSecGuard state(&source.m_stateLock);
        total = source.m_total;
    }
    if (reverse) {
        positions.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            positions.emplace(entries[i].recId, static_cast<LONG>(i));
    }
    SetFolder(folder);
    m_reserved = source.m_reserved;
    ReplaceEntries(std::move(entries), std::move(positions), total);
    return S_OK;
}

HRESULT CVantrelSelection::SetEntries(std::vector<Entry> entries) {
    std::unordered_map<LONG, LONG> positions;
    positions.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        positions[entries[i].recId] = static_cast<LONG>(i);
    const LONG total = static_cast<LONG>(entries.size());
    ReplaceEntries(std::move(entries), std::move(positions), total);
    return S_OK;
}

void CVantrelSelection::ReplaceEntries(std::vector<Entry> entries,
                                       std::unordered_map<LONG, LONG> positions, LONG total) {
    {
        // The old entries, swapped out, are freed when the method ends, outside every lock.
        const CritSecGuard guard(&m_entriesLock);
        m_entries.swap(entries);
        m_positions.swap(positions);
    }
    const CritSecGuard state(&m_stateLock);
    m_total = total;
    // The entries put in place are a whole result, whatever an earlier read left.
    m_readFailed = false;
    m_readError.Release();
}

HRESULT CVantrelSelection::ClearEntries() {
    std::vector<Entry> entries;
    std::unordered_map<LONG, LONG> positions;
    const CritSecGuard guard(&m_entriesLock);
    m_entries.swap(entries);
    m_positions.swap(positions);
    return S_OK;
}
