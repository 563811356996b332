#pragma once
// CComPtr<T>: an owning interface pointer that holds one reference and releases it when it goes
// away. Not synchronised: one smart pointer is used by one thread at a time (the object it points
// to may be shared).

#include "platform/com/unknown.h"

#include <memory>
#include <utility>

template <class T> class CComPtr {
public:
    CComPtr() = default;
    CComPtr(T* other) : p(other) {
        if (p != nullptr)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept {
        if (this != std::addressof(other)) {
            Release();
            p = std::exchange(other.p, nullptr);
        }
        return *this;
    }
    CComPtr& operator=(T* other) {
        if (other != nullptr)
            other->AddRef();
        Release();
        p = other;
        return *this;
    }

    operator T*() const { return p; }
    T* operator->() const { return p; }
    // The address to receive a new interface into; the one held so far is released first.
    T** operator&() {
        Release();
        return &p;
    }

    // Releases the held reference and holds nothing.
    void Release() {
        if (T* old = std::exchange(p, nullptr))
            old->Release();
    }
    // Takes over a reference the caller owns, releasing the one held.
    void Attach(T* other) {
        Release();
        p = other;
    }
    // Hands the held reference to the caller.
    T* Detach() { return std::exchange(p, nullptr); }
    // Stores a new reference to the held interface in *out (null when none is held).
    HRESULT CopyTo(T** out) const {
        if (out == nullptr)
            return E_POINTER;
        *out = p;
        if (p != nullptr)
            p->AddRef();
        return S_OK;
    }
    // Asks the held object for interface Q; E_POINTER when nothing is held.
    template <class Q> HRESULT QueryInterface(Q** out) const {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (p == nullptr)
            return E_POINTER;
        return p->QueryInterface(Q::kIid, reinterpret_cast<void**>(out));
    }

    T* p = nullptr;
};
