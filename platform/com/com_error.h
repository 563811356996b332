#pragma once
// _com_error, the exception that carries a failed HRESULT and, when there is one, the error
// object that describes it; _com_issue_error throws one. ErrorMessage() is the system's message
// text for the code; Description(), Source() and the help fields come from the error object
// (empty without one). Copies share the error object; each is used by one thread at a time.

#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/error_info.h"

#include <string>

class _com_error {
public:
    // Takes over the caller's reference to info, or adds one of its own when addRef.
    explicit _com_error(HRESULT hr, IErrorInfo* info = nullptr, bool addRef = false);

    HRESULT Error() const { return m_hr; }
    // The message text of Error(), in code page 1252; valid as long as the object.
    const char* ErrorMessage() const { return m_message.c_str(); }
    // A new reference to the error object (the caller releases it), or null.
    IErrorInfo* ErrorInfo() const;
    CComBSTR Description() const;
    CComBSTR Source() const;
    CComBSTR HelpFile() const;
    DWORD HelpContext() const;

private:
    HRESULT m_hr;
    CComPtr<IErrorInfo> m_info;
    std::string m_message;
};

// Throws _com_error(hr) without an error object.
[[noreturn]] void _com_issue_error(HRESULT hr);

namespace platform::com {

// The system's message text for a result code: "Unspecified error" for E_FAIL and the like,
// "IDispatch error #n" for the codes 0x80040200 + n up to 0x8004FFFF, else
// "Unknown error 0x%08lX".
std::string SystemMessage(HRESULT hr);

} // namespace platform::com
