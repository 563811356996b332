#include "platform/com/unknown_handles.h"

#include "platform/com/com_ptr.h"
#include "platform/com/data_transfer_object.h"
#include "platform/com/object_handles.h"

#include <gtest/gtest.h>

namespace {

using platform::com::RegisterUnknownHandle;
using platform::com::ResolveUnknownHandle;
using platform::com::RevokeUnknownHandle;

// A counted object that answers IUnknown only.
class Counted : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = IsEqualGUID(iid, IID_IUnknown) ? this : nullptr;
        if (*object == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG Release() override { return static_cast<ULONG>(--refs); }

    int refs = 1;
};

TEST(UnknownHandles, AHandleHoldsItsObjectUntilItIsRevoked) {
    Counted object;
    const LONG handle = RegisterUnknownHandle(&object);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(object.refs, 2);

    CComPtr<IUnknown> resolved;
    EXPECT_EQ(ResolveUnknownHandle(handle, IID_IUnknown, reinterpret_cast<void**>(&resolved)),
              S_OK);
    EXPECT_EQ(resolved.p, &object);
    EXPECT_EQ(object.refs, 3);
    resolved.Release();

    // An object without the interface asked for is refused like a foreign handle.
    CComPtr<IDataObject> data;
    EXPECT_EQ(ResolveUnknownHandle(handle, IID_IDataObject, reinterpret_cast<void**>(&data)),
              E_INVALIDARG);
    EXPECT_EQ(data, nullptr);

    EXPECT_TRUE(RevokeUnknownHandle(handle));
    EXPECT_EQ(object.refs, 1);
    EXPECT_FALSE(RevokeUnknownHandle(handle)) << "revoked once only";
    EXPECT_EQ(object.refs, 1);
    EXPECT_EQ(ResolveUnknownHandle(handle, IID_IUnknown, reinterpret_cast<void**>(&resolved)),
              E_INVALIDARG);
    EXPECT_EQ(RegisterUnknownHandle(nullptr), 0);
}

TEST(UnknownHandles, HandlesOfOtherKindsAreForeign) {
    int plain = 0;
    const LONG foreign = platform::com::RegisterObjectHandle(&plain, "Folder");
    CComPtr<IUnknown> resolved;
    EXPECT_EQ(ResolveUnknownHandle(foreign, IID_IUnknown, reinterpret_cast<void**>(&resolved)),
              E_INVALIDARG);
    EXPECT_FALSE(RevokeUnknownHandle(foreign));
    EXPECT_EQ(platform::com::ResolveObjectHandle(foreign, "Folder"), &plain)
        << "a foreign handle is left alone";
    platform::com::RevokeObjectHandle(foreign);
    for (const LONG unknown : {0, -1, 0x7FFFFFFF})
        EXPECT_EQ(ResolveUnknownHandle(unknown, IID_IUnknown, reinterpret_cast<void**>(&resolved)),
                  E_INVALIDARG)
            << unknown;
    EXPECT_EQ(ResolveUnknownHandle(1, IID_IUnknown, nullptr), E_POINTER);
}

} // namespace
