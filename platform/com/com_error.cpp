#include "platform/com/com_error.h"

#include <cstdio>

namespace platform::com {

namespace {

struct Message {
    HRESULT code;
    const char* text;
};

// The system's own texts of the codes the system raises.
constexpr Message kMessages[] = {
    {S_OK, "The operation completed successfully."},
    {E_FAIL, "Unspecified error"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_INVALIDARG, "The parameter is incorrect."},
    {E_ACCESSDENIED, "Access is denied."},
    {E_NOTIMPL, "Not implemented"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
    {E_ABORT, "Operation aborted"},
    {E_HANDLE, "The handle is invalid."},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    {DISP_E_MEMBERNOTFOUND, "Member not found."},
    {DISP_E_UNKNOWNNAME, "Unknown name."},
    {DISP_E_TYPEMISMATCH, "Type mismatch."},
    {DISP_E_BADVARTYPE, "Bad variable type."},
    {DISP_E_OVERFLOW, "Out of present range."},
    {DISP_E_BADINDEX, "Invalid index."},
    {DISP_E_ARRAYISLOCKED, "Memory is locked."},
    {TYPE_E_ELEMENTNOTFOUND, "Element not found."},
};

// The codes that automation objects return for their own errors.
constexpr DWORD kDispatchErrorFirst = 0x80040200u;
constexpr DWORD kDispatchErrorLast = 0x8004FFFFu;

} // namespace

std::string SystemMessage(HRESULT hr) {
    for (const Message& message : kMessages) {
        if (message.code == hr)
            return message.text;
    }
    const DWORD code = static_cast<DWORD>(hr);
    char text[48];
    if (code >= kDispatchErrorFirst && code <= kDispatchErrorLast)
        std::snprintf(text, sizeof(text), "IDispatch error #%u", code - kDispatchErrorFirst);
    else
        std::snprintf(text, sizeof(text), "Unknown error 0x%08X", code);
    return text;
}

} // namespace platform::com

namespace {

CComBSTR ReadText(IErrorInfo* info, HRESULT (IErrorInfo::*read)(BSTR*)) {
    CComBSTR text;
    if (info != nullptr)
        (info->*read)(&text);
    return text;
}

} // namespace

_com_error::_com_error(HRESULT hr, IErrorInfo* info, bool addRef)
    : m_hr(hr), m_message(platform::com::SystemMessage(hr)) {
    if (addRef)
        m_info = info;
    else
        m_info.Attach(info);
}

IErrorInfo* _com_error::ErrorInfo() const {
    IErrorInfo* info = nullptr;
    m_info.CopyTo(&info);
    return info;
}

CComBSTR _com_error::Description() const {
    return ReadText(m_info, &IErrorInfo::GetDescription);
}

CComBSTR _com_error::Source() const {
    return ReadText(m_info, &IErrorInfo::GetSource);
}

CComBSTR _com_error::HelpFile() const {
    return ReadText(m_info, &IErrorInfo::GetHelpFile);
}

DWORD _com_error::HelpContext() const {
    DWORD context = 0;
    if (m_info != nullptr)
        m_info->GetHelpContext(&context);
    return context;
}

void _com_issue_error(HRESULT hr) {
    throw _com_error(hr);
}
