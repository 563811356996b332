#pragma once
// IUnknown, the root of every interface: identity by interface id and reference counting.
// Each interface names its id in a static member kIid, which the smart pointer and the object
// base use in place of a compiler extension.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

struct IUnknown {
    static constexpr const IID& kIid = IID_IUnknown;

    // Stores the interface asked for in *object with a new reference (S_OK), or null and
    // E_NOINTERFACE. The server's objects answer IID_NULL with the implementing object itself,
    // without a reference.
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};
