#pragma once
// IClassFactory, through which a client makes the objects of a creatable class, and the
// module's factory of one such class. A factory makes plain instances or, for an outer object
// that asks for IUnknown, aggregated ones (see aggregated_object.h); LockServer moves the module
// lock count. While a client holds a factory (any reference beyond the module's own), the factory
// holds the module lock too. Any thread.

#include "platform/com/aggregated_object.h"
#include "platform/com/com_object.h"

#include <new>

// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IClassFactory : IUnknown {
    static constexpr const IID& kIid = IID_IClassFactory;

    // A new object's interface iid in *object (null on failure). With an outer object, iid must
    // be IID_IUnknown (CLASS_E_NOAGGREGATION otherwise) and *object is the inner unknown.
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    // lock not 0 locks the module, 0 gives one such lock back.
    virtual HRESULT LockServer(BOOL lock) = 0;
};

namespace platform::com {

// Queries a new object (null: E_OUTOFMEMORY) for iid; the object goes when that fails.
template <class O> HRESULT QueryNew(O* made, REFIID iid, void** object) {
    if (made == nullptr)
        return E_OUTOFMEMORY;
    made->AddRef();
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
}

// Makes a new T (plain, or aggregated into outer) and queries it for iid; E_OUTOFMEMORY when
// memory runs out. The arguments are checked by the factory.
template <class T> HRESULT CreateComInstance(IUnknown* outer, REFIID iid, void** object) {
    if (outer != nullptr)
        return QueryNew(new (std::nothrow) AggregatedObject<T>(outer), iid, object);
    return QueryNew(new (std::nothrow) T(), iid, object);
}

class CClassFactory final : public ComObject<CClassFactory, IClassFactory> {
public:
    using Creator = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

    // The module's factory of one class; the module holds it with the first reference.
    explicit CClassFactory(Creator create) : ComObject(ModuleResident{}), m_create(create) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL lock) override;
    ULONG AddRef() override;
    ULONG Release() override;

private:
    ~CClassFactory() override = default;

    const Creator m_create;
};

} // namespace platform::com
