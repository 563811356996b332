// The module's class factory: argument checks, the creator's call with every failure turned into
// an HRESULT, LockServer, and the module lock of a factory that a client holds.

#include "platform/com/class_factory.h"

#include "platform/com/module_lock.h"

#include <new>

namespace platform::com {

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // An aggregated object can only be handed to its outer object as the inner unknown.
    if (outer != nullptr && !IsEqualGUID(iid, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    try {
        return m_create(outer, iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CClassFactory::LockServer(BOOL lock) {
    if (lock)
        LockModule();
    else
        UnlockModule();
    return S_OK;
}

// The module's own reference is the first; a client's references lock the module once.
ULONG CClassFactory::AddRef() {
    const ULONG count = ComObject::AddRef();
    if (count == 2)
        LockModule();
    return count;
}

ULONG CClassFactory::Release() {
    const ULONG left = ComObject::Release();
    if (left == 1)
        UnlockModule();
    return left;
}

} // namespace platform::com
