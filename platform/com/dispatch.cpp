#include "platform/com/dispatch.h"

// Late binding by dispatch id is built only for the objects that need it; the rest answer
// E_NOTIMPL through these defaults.

HRESULT IDispatch::GetTypeInfoCount(UINT*) {
    return E_NOTIMPL;
}

HRESULT IDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}

HRESULT IDispatch::GetIDsOfNames(REFIID, WCHAR**, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT IDispatch::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}
