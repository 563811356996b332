// IVantrelUser's named records: the session's named record buffers by name, a client's record
// kept under a generated name, and the client's root and parent records ("__GuiViewRoot__",
// "__GuiViewParent__").
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "platform/com/code_page.h"

HRESULT CVANTRELUser::GetNamedRecord(BSTR RecordName, IRecordBuffer** ppiRec) {
    if (ppiRec == nullptr)
        return E_POINTER;
    // An unknown name gives no record.
    m_namedRecordBuffers.Get(platform::com::BstrToAnsi(RecordName).c_str(), ppiRec);
    return S_OK;
}

HRESULT CVANTRELUser::CopyToNamedRecord(IRecordBuffer* pSource, BSTR* newName) {
    if (pSource == nullptr)
        return E_INVALIDARG;
    if (newName == nullptr)
        return E_POINTER;
    *newName = nullptr;
    CComPtr<IVantrelFolder> folder;
    const HRESULT found = pSource->get_Folder(&folder);
    if (FAILED(found))
        return found;
    // The new entry's own record is set aside: the name stands for the given record.
    const char* name = m_namedRecordBuffers.CreateUnique(folder);
    if (name == nullptr) {
        errplog(1, "Interface IVantrelUser, Function CopyToNamedRecord: no named record can be "
                   "made for the record's folder");
        return E_FAIL;
    }
    m_namedRecordBuffers.Push(name, pSource);
    *newName = platform::com::AnsiToBstr(name);
    return *newName != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CVANTRELUser::SetRootRecord(IRecordBuffer* pRec) {
    if (pRec != nullptr)
        m_namedRecordBuffers.Push("__GuiViewRoot__", pRec);
    else
        m_namedRecordBuffers.Destroy("__GuiViewRoot__");
    return S_OK;
}

HRESULT CVANTRELUser::SetParentRecord(IRecordBuffer* pRec) {
    if (pRec != nullptr)
        m_namedRecordBuffers.Push("__GuiViewParent__", pRec);
    else
        m_namedRecordBuffers.Destroy("__GuiViewParent__");
    return S_OK;
}
