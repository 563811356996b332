// The selection's entries by position: emptying them, a record id and a sort value.
#include "dataobjects/vantrel_selection.h"

#include "base/crit_sec_guard.h"
#include "platform/com/code_page.h"

HRESULT CVantrelSelection::WaitForAll() {
    LONG total = 0;
    {
        const CritSecGuard guard(&m_stateLock);
        total = m_total;
    }
    return total > 0 ? WaitForPosition(total - 1) : S_OK;
}

HRESULT CVantrelSelection::RemoveAll() {
    if (FAILED(WaitForAll()))
        return E_FAIL;
    {
        const CritSecGuard guard(&m_entriesLock);
        m_entries.clear();
        m_positions.clear();
    }
    const CritSecGuard guard(&m_stateLock);
    m_total = 0;
    m_readCount = 0;
    return S_OK;
}

HRESULT CVantrelSelection::GetRecId(LONG Pos, LONG* pRecId) {
    if (pRecId == nullptr)
        return E_POINTER;
    *pRecId = 0;
    if (FAILED(WaitForPosition(Pos)))
        return E_INVALIDARG;
    const CritSecGuard guard(&m_entriesLock);
    if (Pos < 0 || static_cast<size_t>(Pos) >= m_entries.size())
        return E_INVALIDARG;
    *pRecId = m_entries[static_cast<size_t>(Pos)].recId;
    return S_OK;
}

HRESULT CVantrelSelection::GetSortValueAt(LONG Pos, BSTR* pSortValue) {
    if (pSortValue == nullptr)
        return E_POINTER;
    if (FAILED(WaitForPosition(Pos)))
        return E_FAIL;
    const CritSecGuard guard(&m_entriesLock);
    if (Pos < 0 || static_cast<size_t>(Pos) >= m_entries.size())
        return E_INVALIDARG;
    const std::u16string value =
        platform::com::AnsiToWide(m_entries[static_cast<size_t>(Pos)].sortValue);
    *pSortValue = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return *pSortValue != nullptr ? S_OK : E_OUTOFMEMORY;
}
