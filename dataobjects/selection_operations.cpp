// The selection's entries by record id: removing by record id or position, the position of a
// record id and of the sort value nearest to a text, appending a record id, and the clone. Every
// change keeps the position map in step with the entries.
#include "dataobjects/vantrel_selection.h"

#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "base/near_sort_value.h"
#include "platform/com/com_ptr.h"

void CVantrelSelection::EraseEntryAt(size_t position) {
    m_positions.erase(m_entries[position].recId);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
    // The entries behind the removed one moved down by one.
    for (size_t i = position; i < m_entries.size(); ++i)
        m_positions[m_entries[i].recId] = static_cast<LONG>(i);
}

void CVantrelSelection::DecrementTotal() {
    const CritSecGuard guard(&m_stateLock);
    --m_total;
    // The rows read are the entries appended: a read that ends after the removal counts one less.
    if (m_readCount > 0)
        --m_readCount;
}

HRESULT CVantrelSelection::RemoveRecId(LONG RecID) {
    if (FAILED(WaitForAll()))
        return E_FAIL;
    {
        const CritSecGuard guard(&m_entriesLock);
        const auto found = m_positions.find(RecID);
        if (found == m_positions.end())
            return S_OK;
        EraseEntryAt(static_cast<size_t>(found->second));
    }
    DecrementTotal();
    return S_OK;
}

HRESULT CVantrelSelection::Remove(LONG Pos) {
    // No wait: the reader may append meanwhile; both change the entries under their lock.
    {
        const CritSecGuard guard(&m_entriesLock);
        if (Pos < 0 || static_cast<size_t>(Pos) >= m_entries.size())
            return E_INVALIDARG;
        EraseEntryAt(static_cast<size_t>(Pos));
    }
    DecrementTotal();
    return S_OK;
}

HRESULT CVantrelSelection::GetPosAtRecId(LONG RecID, LONG* pPos) {
    if (pPos == nullptr)
        return E_POINTER;
    *pPos = -1;
    if (FAILED(WaitForAll()))
        return E_FAIL;
    const CritSecGuard guard(&m_entriesLock);
    const auto found = m_positions.find(RecID);
    if (found != m_positions.end())
        *pPos = found->second;
    return S_OK;
}

HRESULT CVantrelSelection::GetPosNearSortValue(BSTR SortValue, LONG* pPos) {
    if (pPos == nullptr)
        return E_POINTER;
    *pPos = -1;
    if (FAILED(WaitForAll()))
        return E_FAIL;
    try {
        bool downwards = false;
        {
            const CritSecGuard definition(&m_definitionLock);
            downwards = m_directionGiven == 1 && m_sortDirection.ToAnsi() == "DESC";
        }
        const CritSecGuard guard(&m_entriesLock);
        NearSortValue near(SortValue);
        if (SortValue == nullptr || *SortValue == u'\0')
            return S_OK;
        const LONG count = static_cast<LONG>(m_entries.size());
        for (LONG i = 0; i < count; ++i) {
            const LONG position = downwards ? count - 1 - i : i;
            // Mode 0 is an exact, case-sensitive match: the scan ends there.
            if (near.Offer(m_entries[static_cast<size_t>(position)].sortValue.c_str(), position) ==
                0) {
                *pPos = position;
                return S_OK;
            }
        }
        *pPos = near.BestPosition();
        return S_OK;
    } catch (...) {
        errplog(2023, "Unhandled Exception in CVantrelSelection::get_PosNearSortValue");
        return E_FAIL;
    }
}

HRESULT CVantrelSelection::PutRecId(LONG Pos, LONG RecID) {
    if (FAILED(WaitForAll()))
        return E_FAIL;
    const CritSecGuard update(&m_updateLock);
    {
        const CritSecGuard guard(&m_entriesLock);
        if (m_positions.count(RecID) != 0)
            return S_OK;
        // Only appending is supported.
        if (Pos != -1)
            return E_FAIL;
        m_entries.push_back({RecID, std::string()});
        m_positions[RecID] = static_cast<LONG>(m_entries.size() - 1);
    }
    const CritSecGuard guard(&m_stateLock);
    ++m_total;
    ++m_readCount;
    return S_OK;
}

HRESULT CVantrelSelection::Clone(IVantrelSelection** ppSelection) {
    if (ppSelection == nullptr)
        return E_POINTER;
    *ppSelection = nullptr;
    if (m_folder == nullptr)
        return E_FAIL;
    CComPtr<CVantrelSelection> copy;
    copy.Attach(Create());
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    if (FAILED(WaitForAll()) || FAILED(copy->CopyFrom(*this, false)))
        return E_FAIL; // the new object goes with its last reference
    *ppSelection = copy.Detach();
    return S_OK;
}
