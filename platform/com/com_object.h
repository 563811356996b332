#pragma once
// ComObject: the IUnknown implementation of the server's objects. The reference count is atomic
// (any thread may AddRef/Release); a new object starts at 0. When the count falls back to 0 it is
// set to kFinalReleaseCount, Derived::FinalRelease runs and the object deletes itself, so that
// references taken and given back meanwhile cannot delete it twice. QueryInterface with IID_NULL
// gives the implementing object itself (Derived*) without a reference, which the server's own
// code relies on to reach its classes. Every object holds the module lock while it lives (see
// module_lock.h), except one made with the ModuleResident tag: an object the module keeps for
// itself, which must not keep the module loaded.

#include "platform/com/dispatch.h"
#include "platform/com/module_lock.h"

#include <atomic>
#include <type_traits>

namespace platform::com {

// Tag of the constructor of an object the module keeps for itself, outside the module lock.
struct ModuleResident {};

// Derived inherits ComObject<Derived, Interfaces...>; QueryInterface answers IUnknown, each of
// Interfaces and IDispatch for an interface derived from it. A class with further interfaces
// overrides FindInterface and falls back to this one.
template <class Derived, class... Interfaces> class ComObject : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0, "a COM object implements at least one interface");

public:
    // The reference count while FinalRelease and the destructor run.
    static constexpr LONG kFinalReleaseCount = -1073741823;

    ComObject() { LockModule(); }
    explicit ComObject(ModuleResident) : m_locksModule(false) {}
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualGUID(iid, IID_NULL)) {
            *object = static_cast<Derived*>(this);
            return S_OK;
        }
        *object = FindInterface(iid);
        if (*object == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override {
        const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            m_refs.store(static_cast<ULONG>(kFinalReleaseCount), std::memory_order_relaxed);
            static_cast<Derived*>(this)->FinalRelease();
            delete this;
        }
        return left;
    }

    // The last release's step before the destructor; a class with work to do there hides it.
    void FinalRelease() {}

protected:
    virtual ~ComObject() {
        if (m_locksModule)
            UnlockModule();
    }

    // The current reference count (kFinalReleaseCount once the last reference is gone).
    LONG GetRefCount() const { return static_cast<LONG>(m_refs.load(std::memory_order_relaxed)); }

    // The interface pointer for iid, or null; no reference is added.
    virtual void* FindInterface(REFIID iid) {
        void* found = nullptr;
        ((found = found != nullptr ? found : Match<Interfaces>(iid)), ...);
        return found;
    }

private:
    template <class I> void* Match(REFIID iid) {
        I* self = static_cast<I*>(this);
        if (IsEqualGUID(iid, I::kIid))
            return self;
        if (IsEqualGUID(iid, IID_IUnknown))
            return static_cast<IUnknown*>(self);
        if constexpr (std::is_base_of_v<IDispatch, I>) {
            if (IsEqualGUID(iid, IID_IDispatch))
                return static_cast<IDispatch*>(self);
        }
        return nullptr;
    }

    std::atomic<ULONG> m_refs{0};
    const bool m_locksModule = true;
};

} // namespace platform::com
