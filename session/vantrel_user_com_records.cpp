// IVantrelUser's named records. The session keeps no named record buffers yet: there is no
// record of any name, root and parent records are not kept, and no record can be copied to one.
#include "session/vantrel_user.h"

#include "base/error_log.h"

HRESULT CVANTRELUser::GetNamedRecord(BSTR, IRecordBuffer** ppiRec) {
    if (ppiRec == nullptr)
        return E_POINTER;
    *ppiRec = nullptr;
    return S_OK;
}

HRESULT CVANTRELUser::CopyToNamedRecord(IRecordBuffer* pSource, BSTR* newName) {
    if (pSource == nullptr)
        return E_INVALIDARG;
    if (newName == nullptr)
        return E_POINTER;
    *newName = nullptr;
    errplog(1, "Interface IVantrelUser, Function CopyToNamedRecord: the session keeps no named "
               "records");
    return E_NOTIMPL;
}

HRESULT CVANTRELUser::SetRootRecord(IRecordBuffer*) {
    return S_OK;
}

HRESULT CVANTRELUser::SetParentRecord(IRecordBuffer*) {
    return S_OK;
}
