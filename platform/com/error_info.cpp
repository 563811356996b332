#include "platform/com/error_info.h"

#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"

#include <mutex>
#include <new>
#include <string>

namespace {

using platform::com::ComObject;

std::u16string TextOf(LPCOLESTR text) {
    return text != nullptr ? std::u16string(text) : u"";
}

// An error object: the fields are set through ICreateErrorInfo and read through IErrorInfo,
// each under m_lock.
class ErrorObject final : public ComObject<ErrorObject, IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(GUID* guid) override {
        if (guid == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(m_lock);
        *guid = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return Read(m_source, source); }
    HRESULT GetDescription(BSTR* description) override { return Read(m_description, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return Read(m_helpFile, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override {
        if (helpContext == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(m_lock);
        *helpContext = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override {
        std::lock_guard lock(m_lock);
        m_guid = guid;
        return S_OK;
    }
    HRESULT SetSource(LPCOLESTR source) override { return Write(m_source, source); }
    HRESULT SetDescription(LPCOLESTR description) override {
        return Write(m_description, description);
    }
    HRESULT SetHelpFile(LPCOLESTR helpFile) override { return Write(m_helpFile, helpFile); }
    HRESULT SetHelpContext(DWORD helpContext) override {
        std::lock_guard lock(m_lock);
        m_helpContext = helpContext;
        return S_OK;
    }

private:
    HRESULT Read(const std::u16string& field, BSTR* out) {
        if (out == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(m_lock);
        *out = SysAllocStringLen(field.data(), static_cast<UINT>(field.size()));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Write(std::u16string& field, LPCOLESTR text) {
        std::u16string copy = TextOf(text);
        std::lock_guard lock(m_lock);
        field = std::move(copy);
        return S_OK;
    }

    std::mutex m_lock;
    GUID m_guid = GUID_NULL;
    std::u16string m_source;
    std::u16string m_description;
    std::u16string m_helpFile;
    DWORD m_helpContext = 0;
};

// The calling thread's current error; released when the thread ends.
thread_local CComPtr<IErrorInfo> t_currentError;

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
    if (info == nullptr)
        return E_INVALIDARG;
    *info = nullptr;
    ErrorObject* object = new (std::nothrow) ErrorObject;
    if (object == nullptr)
        return E_OUTOFMEMORY;
    *info = object;
    object->AddRef();
    return S_OK;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
    t_currentError = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
    if (info == nullptr)
        return E_INVALIDARG;
    *info = t_currentError.Detach();
    return *info != nullptr ? S_OK : S_FALSE;
}

namespace platform::com {

CComPtr<IErrorInfo> ErrorInfoOf(std::u16string_view description, std::u16string_view source) {
    CComPtr<ICreateErrorInfo> create;
    CComPtr<IErrorInfo> info;
    if (FAILED(CreateErrorInfo(&create)) || create == nullptr)
        return info;
    create->SetDescription(std::u16string(description).c_str());
    create->SetSource(std::u16string(source).c_str());
    create.QueryInterface(&info);
    return info;
}

} // namespace platform::com
