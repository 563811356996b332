// The selection's entries by position: emptying them, a record id and a sort value.
#include "dataobjects/vantrel_selection.h"

#include "base/crit_sec_guard.h"
#include "platform/com/code_page.h"

#include <algorithm>

HRESULT CVantrelSelection::WaitForAll() {
    if (FAILED(WaitForReadEnd()))
        return E_FAIL;
    const CritSecGuard guard(&m_stateLock);
    return m_readFailed ? ReadFailure() : S_OK;
}

HRESULT CVantrelSelection::WaitForReadEnd() {
    // The total may lag the rows while the reader reads: the whole result is there only when the
    // read is over. Each wait is for the last position the total or the rows read name, so a
    // waiter for a single position is not held up; every round has the reader read on.
    for (;;) {
        LONG position = 0;
        {
            const CritSecGuard guard(&m_stateLock);
            if (!IsReading())
                return S_OK;
            position = std::max(m_total - 1, m_readCount);
        }
        if (FAILED(WaitForPosition(position))) {
            // A read that failed is over too; only a time-out is a failure of the wait.
            const CritSecGuard guard(&m_stateLock);
            if (!m_readFailed)
                return E_FAIL;
        }
    }
}

HRESULT CVantrelSelection::RemoveAll() {
    // An empty selection is whole, also after a read that failed.
    if (FAILED(WaitForReadEnd()))
        return E_FAIL;
    {
        const CritSecGuard guard(&m_entriesLock);
        m_entries.clear();
        m_positions.clear();
    }
    const CritSecGuard guard(&m_stateLock);
    m_total = 0;
    m_readCount = 0;
    m_readFailed = false;
    m_readError.Release();
    return S_OK;
}

HRESULT CVantrelSelection::GetRecId(LONG Pos, LONG* pRecId) {
    if (pRecId == nullptr)
        return E_POINTER;
    *pRecId = 0;
    if (FAILED(WaitForPosition(Pos))) {
        // A read that failed before the position is no end of the result.
        const CritSecGuard guard(&m_stateLock);
        return m_readFailed ? E_FAIL : E_INVALIDARG;
    }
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
