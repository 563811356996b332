// The selection's records: by position, by record id and by key values, each read through the
// folder; putting a record appends its record id; the enumeration hands each record to the
// client's callback until it asks to stop.
#include "dataobjects/vantrel_selection.h"

#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/rec_buf_function_interface.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "platform/com/com_ptr.h"

// The entries lock covers only the copy of the record id; the folder reads the record after the
// lock is released, so other users of the entries do not wait for that read.
HRESULT CVantrelSelection::RecordAtPosition(CVantrelFolder* folder, LONG Pos,
                                            IRecordBuffer** ppBuffer) {
    LONG recId = 0;
    {
        const CritSecGuard guard(&m_entriesLock);
        // The cast turns a negative Pos into a huge value, so this one comparison refuses both
        // ends: with 3 entries, 3 and -1 both give E_INVALIDARG.
        if (static_cast<size_t>(Pos) >= m_entries.size())
            return E_INVALIDARG;
        recId = m_entries[static_cast<size_t>(Pos)].recId;
    }
    const HRESULT hr = folder->GetRecordAtRecId(recId, ppBuffer);
    if (FAILED(hr) && folder->GetUser() != nullptr)
        folder->GetUser()->ReportErrorInfo(2020);
    return hr;
}

HRESULT CVantrelSelection::GetRecordAt(LONG Pos, IRecordBuffer** ppBuffer) {
    if (ppBuffer == nullptr)
        return E_POINTER;
    *ppBuffer = nullptr;
    try {
        CVantrelFolder* folder = GetFolderObject();
        // A negative position or a failed wait gives E_FAIL; a position still past the end after a
        // successful wait gives E_INVALIDARG from RecordAtPosition.
        if (folder == nullptr || Pos < 0 || FAILED(WaitForPosition(Pos)))
            return E_FAIL;
        return RecordAtPosition(folder, Pos, ppBuffer);
    } catch (...) {
        errplog(2020, "Unhandled Exception in CVantrelSelection::get_RecordAt");
        return E_FAIL;
    }
}

HRESULT CVantrelSelection::PutRecordAt(LONG Pos, IRecordBuffer* ppBuffer) {
    LONG recId = -1;
    // Starting at -1, recId also stays negative when the buffer reports success without setting an
    // id. In these cases nothing is put and the result is still S_OK.
    if (ppBuffer == nullptr || FAILED(ppBuffer->get_RecID(&recId)) || recId < 0)
        return S_OK;
    return PutRecId(Pos, recId);
}

HRESULT CVantrelSelection::GetRecordAtRecId(LONG RecID, IRecordBuffer** ppBuffer) {
    if (ppBuffer == nullptr)
        return E_POINTER;
    *ppBuffer = nullptr;
    if (FAILED(WaitForAll()))
        return E_FAIL;
    CVantrelFolder* folder = GetFolderObject();
    if (folder == nullptr || RecID < 0)
        return E_FAIL;
    LONG position = -1;
    // The position serves only as a membership test. A record outside the selection gives S_OK
    // with a null *ppBuffer, so callers must check the pointer as well as the result.
    if (FAILED(GetPosAtRecId(RecID, &position)) || position < 0)
        return S_OK;
    return folder->GetRecordAtRecId(RecID, ppBuffer);
}

// The folder resolves the key values to a record, whose id is then looked up in this selection. A
// record the folder finds but the selection does not hold becomes E_FAIL, while *pCountRecBuf
// keeps what the folder wrote.
HRESULT CVantrelSelection::GetRecordByKey(IRecordBuffer* pBuffer, IRecordBuffer** ppBuffer,
                                          LONG* pCountRecBuf) {
    if (ppBuffer == nullptr || pCountRecBuf == nullptr)
        return E_POINTER;
    *ppBuffer = nullptr;
    *pCountRecBuf = 0;
    if (m_folder == nullptr)
        return E_FAIL;
    CComPtr<IRecordBuffer> found;
    HRESULT hr = m_folder->GetRecordByKey(pBuffer, &found, pCountRecBuf);
    if (FAILED(hr))
        return hr;
    if (found == nullptr)
        return E_FAIL;
    LONG recId = 0;
    if (FAILED(hr = found->get_RecID(&recId)))
        return hr;
    if (FAILED(hr = GetRecordAtRecId(recId, ppBuffer)))
        return hr;
    return *ppBuffer != nullptr ? S_OK : E_FAIL;
}

HRESULT CVantrelSelection::EnumSelection(IRecBufFunction* pRecBufFunc) {
    if (pRecBufFunc == nullptr)
        return E_INVALIDARG;
    if (FAILED(WaitForAll()))
        return E_FAIL;
    try {
        size_t count = 0;
        {
            const CritSecGuard guard(&m_entriesLock);
            // The count is fixed before the walk, so entries appended meanwhile are not visited.
            // The lock is not held while the callback runs.
            count = m_entries.size();
        }
        // A record that cannot be read is told and the others still walked: the walk fails.
        HRESULT result = S_OK;
        for (size_t position = 0; position < count; ++position) {
            CComPtr<IRecordBuffer> record;
            if (FAILED(GetRecordAt(static_cast<LONG>(position), &record)) || record == nullptr) {
                errplog(2004, "CVantrelSelection::EnumSelection: the record at %d cannot be read",
                        static_cast<int>(position));
                // This replaces an earlier callback failure: if Execute fails with E_ABORT at
                // position 0 and position 1 cannot be read, the walk returns E_FAIL. A failing
                // callback alone does not end the walk; only a nonzero stop does.
                result = E_FAIL;
                continue;
            }
            LONG stop = 0;
            const HRESULT called = pRecBufFunc->Execute(record, &stop);
            if (FAILED(called) && SUCCEEDED(result))
                result = called;
            if (stop != 0)
                break;
        }
        return result;
    } catch (...) {
        errplog(2004, "Unhandled Exception in CVantrelSelection::EnumSelection");
        return E_FAIL;
    }
}
