#include "platform/com/unknown_handles.h"

#include "platform/com/object_handles.h"

#include <mutex>

namespace platform::com {

namespace {

constexpr const char* kUnknownKind = "IUnknown";

// Guards the step from a handle to a reference on its object, so that a revoke on another
// thread cannot release the object in between.
std::mutex g_lock;

} // namespace

LONG RegisterUnknownHandle(IUnknown* object) {
    if (object == nullptr)
        return 0;
    object->AddRef();
    std::lock_guard<std::mutex> guard(g_lock);
    return RegisterObjectHandle(object, kUnknownKind);
}

bool RevokeUnknownHandle(LONG handle) {
    IUnknown* object = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        object = static_cast<IUnknown*>(ResolveObjectHandle(handle, kUnknownKind));
        if (object == nullptr)
            return false;
        RevokeObjectHandle(handle);
    }
    object->Release();
    return true;
}

HRESULT ResolveUnknownHandle(LONG handle, REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    IUnknown* registered = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        registered = static_cast<IUnknown*>(ResolveObjectHandle(handle, kUnknownKind));
        if (registered == nullptr)
            return E_INVALIDARG;
        registered->AddRef();
    }
    const HRESULT hr = registered->QueryInterface(iid, object);
    registered->Release();
    if (FAILED(hr) || *object == nullptr) {
        *object = nullptr;
        return E_INVALIDARG;
    }
    return S_OK;
}

} // namespace platform::com
