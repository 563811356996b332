#pragma once
// Aggregation of a server object into an outer object: AggregatedObject<T> is the inner unknown
// that the outer object holds. Its own reference count keeps T alive; every interface of T that
// it hands out delegates QueryInterface, AddRef and Release to the outer object, as aggregation
// requires. T is a ComObject class with a default constructor; it holds the module lock while it
// lives, as a plain instance does.

#include "platform/com/com_object.h"

#include <atomic>

namespace platform::com {

// T whose IUnknown methods go to the outer object. QueryInterface with IID_NULL still gives T
// itself, which the server's own code relies on.
template <class T> class ContainedObject final : public T {
public:
    explicit ContainedObject(IUnknown* outer) : m_outer(outer) {}
    ~ContainedObject() override = default;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object != nullptr && IsEqualGUID(iid, IID_NULL)) {
            *object = static_cast<T*>(this);
            return S_OK;
        }
        return m_outer->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return m_outer->AddRef(); }
    ULONG Release() override { return m_outer->Release(); }

    // T's own interface for iid, or null; no reference is added.
    void* FindOwnInterface(REFIID iid) { return this->FindInterface(iid); }

private:
    IUnknown* const m_outer; // not counted: the outer object owns the inner one
};

template <class T> class AggregatedObject final : public IUnknown {
public:
    explicit AggregatedObject(IUnknown* outer) : m_contained(outer) {}

    // IID_IUnknown gives this inner unknown; any other interface of T is handed out with a
    // reference on the outer object.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualGUID(iid, IID_IUnknown)) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (IsEqualGUID(iid, IID_NULL)) {
            *object = static_cast<T*>(&m_contained);
            return S_OK;
        }
        *object = m_contained.FindOwnInterface(iid);
        if (*object == nullptr)
            return E_NOINTERFACE;
        m_contained.AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override {
        const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            // A reference taken and given back while the object goes must not delete it twice.
            m_refs.store(1u << 30, std::memory_order_relaxed);
            m_contained.FinalRelease();
            delete this;
        }
        return left;
    }

private:
    ~AggregatedObject() = default;

    std::atomic<ULONG> m_refs{0};
    ContainedObject<T> m_contained;
};

} // namespace platform::com
