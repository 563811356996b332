// The selection's life, its folder, its state flags and the accessors the server's own code uses.
#include "dataobjects/vantrel_selection.h"

#include "base/crit_sec_guard.h"
#include "dataobjects/read_rec_thread.h"
#include "dataobjects/vantrel_folder.h"

#include <new>

CVantrelSelection::CVantrelSelection() {
    InitializeCriticalSection(&m_stateLock);
    InitializeCriticalSection(&m_updateLock);
    InitializeCriticalSection(&m_entriesLock);
    InitializeCriticalSection(&m_definitionLock);
}

CVantrelSelection::~CVantrelSelection() {
    DeleteCriticalSection(&m_stateLock);
    DeleteCriticalSection(&m_updateLock);
    DeleteCriticalSection(&m_entriesLock);
    DeleteCriticalSection(&m_definitionLock);
}

CVantrelSelection* CVantrelSelection::Create() {
    CVantrelSelection* selection = new (std::nothrow) CVantrelSelection();
    if (selection != nullptr)
        selection->AddRef();
    return selection;
}

void CVantrelSelection::SetFolder(IVantrelFolder* folder) {
    if (folder != nullptr)
        folder->AddRef();
    if (m_folder != nullptr)
        m_folder->Release();
    m_folder = folder;
}

void CVantrelSelection::FinalRelease() {
    // The reader's thread runs on this object: it must have ended before anything goes.
    StopReader();
    m_readEvent.reset();
    SetFolder(nullptr);
    const CritSecGuard guard(&m_entriesLock);
    m_entries.clear();
    m_positions.clear();
}

void CVantrelSelection::StopReader() {
    // Taken out under the state lock, which waiters read it under; stopped and joined outside it,
    // because the reading loop takes that lock too.
    std::unique_ptr<CReadRecThread> reader;
    {
        const CritSecGuard guard(&m_stateLock);
        reader = std::move(m_reader);
    }
    if (reader != nullptr)
        reader->Stop();
}

CVantrelFolder* CVantrelSelection::GetFolderObject() {
    return CVantrelFolder::FromInterface(m_folder);
}

void CVantrelSelection::AppendEntry(LONG recId, std::string sortValue) {
    const CritSecGuard guard(&m_entriesLock);
    m_entries.push_back({recId, std::move(sortValue)});
    m_positions[recId] = static_cast<LONG>(m_entries.size() - 1);
}

HRESULT CVantrelSelection::IsUpdateRunning(VARIANT_BOOL* pResult) {
    if (pResult == nullptr)
        return E_POINTER;
    const CritSecGuard guard(&m_stateLock);
    *pResult = m_updateRunning ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CVantrelSelection::BreakUpdate() {
    const CritSecGuard guard(&m_stateLock);
    m_breakRequested = true;
    return S_OK;
}

HRESULT CVantrelSelection::get_Count(LONG* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    LONG read = 0;
    {
        const CritSecGuard guard(&m_stateLock);
        // A read that failed has no count: its entries are only part of the result.
        if (m_readFailed)
            return ReadFailure();
        // Once the read is over, the number of entries; while the reader reads, the count when
        // it lies beyond the rows read.
        if (!IsReading() || m_total > m_readCount) {
            *pVal = m_total;
            return S_OK;
        }
        read = m_readCount;
    }
    // A count that the rows read have reached (before the reader has counted, or at its last
    // row) would end an iteration over the positions while rows may follow: the count is given
    // once one more row is read or the read is over (or, when that wait times out, as it
    // stands).
    (void)WaitForPosition(read); // a time-out gives the count as it stands
    const CritSecGuard guard(&m_stateLock);
    if (m_readFailed)
        return ReadFailure();
    *pVal = m_total;
    return S_OK;
}

HRESULT CVantrelSelection::get_Folder(IVantrelFolder** pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = m_folder;
    if (m_folder != nullptr)
        m_folder->AddRef();
    return S_OK;
}

HRESULT CVantrelSelection::put_Folder(IVantrelFolder*) {
    return E_NOTIMPL;
}

std::u16string CVantrelSelection::GetCriteria() {
    const CritSecGuard guard(&m_definitionLock);
    return m_criteria.m_str != nullptr ? std::u16string(m_criteria.m_str, m_criteria.Length())
                                       : std::u16string();
}

std::u16string CVantrelSelection::GetSortText() {
    const CritSecGuard guard(&m_definitionLock);
    return m_sortText.m_str != nullptr ? std::u16string(m_sortText.m_str, m_sortText.Length())
                                       : std::u16string();
}

std::vector<CVantrelSelection::Entry> CVantrelSelection::GetEntries() {
    const CritSecGuard guard(&m_entriesLock);
    return m_entries;
}
