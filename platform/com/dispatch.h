#pragma once
// IDispatch, the base of the dual interfaces. Its four late-binding methods answer E_NOTIMPL
// unless an object overrides them; the server's interfaces are called through their vtables.

#include "platform/com/unknown.h"

struct ITypeInfo;
struct DISPPARAMS;
struct EXCEPINFO;
struct VARIANT;

using DISPID = LONG;

struct IDispatch : IUnknown {
    static constexpr const IID& kIid = IID_IDispatch;

    virtual HRESULT GetTypeInfoCount(UINT* count);
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info);
    virtual HRESULT GetIDsOfNames(REFIID reserved, WCHAR** names, UINT count, LCID locale,
                                  DISPID* ids);
    virtual HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags,
                           DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           UINT* argumentError);
};
