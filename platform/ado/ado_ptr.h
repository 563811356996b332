#pragma once
// AdoPtr<T>, the smart pointer of the ADO objects (_ConnectionPtr, _CommandPtr, ...): an owning
// interface pointer that creates ADO objects by their ProgID and raises _com_error (E_POINTER)
// when used while empty. One smart pointer is used by one thread at a time.

#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"

namespace platform::ado {

// A new object of "ADODB.Connection", "ADODB.Command", "ADODB.Recordset" or "ADODB.Parameter"
// (a version suffix such as ".6" is accepted) asked for the interface iid.
// REGDB_E_CLASSNOTREG-like failure: CLASS_E_CLASSNOTAVAILABLE for any other ProgID.
HRESULT CreateAdoObject(const char* progid, REFIID iid, void** object);

} // namespace platform::ado

template <class T> class AdoPtr : public CComPtr<T> {
public:
    using CComPtr<T>::CComPtr;
    using CComPtr<T>::operator=;

    // Replaces the held object by a new object of the ProgID.
    HRESULT CreateInstance(const char* progid) {
        T* created = nullptr;
        const HRESULT hr =
            platform::ado::CreateAdoObject(progid, T::kIid, reinterpret_cast<void**>(&created));
        if (SUCCEEDED(hr))
            this->Attach(created);
        return hr;
    }

    T* operator->() const {
        if (this->p == nullptr)
            _com_issue_error(E_POINTER);
        return this->p;
    }
};
