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

// Told of every object CreateAdoObject makes, before it is handed out: lets a test read back the
// properties (a command's CommandTimeout, say) that the code under test gave objects it keeps to
// itself. The watch is called on the creating thread and must not create ADO objects itself.
class CreationWatch {
public:
    virtual ~CreationWatch() = default;
    virtual void Created(const char* progid, IUnknown* object) = 0;
};
// Installs the watch (null: none); the previous one is returned. The caller keeps the watch
// alive until it is removed again.
CreationWatch* WatchCreations(CreationWatch* watch);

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
