#include "platform/com/com_bstr.h"

#include "platform/com/code_page.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

BSTR CopyOf(BSTR text) {
    return text != nullptr
               ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(text), SysStringByteLen(text))
               : nullptr;
}

UINT TextLength(LPCOLESTR text) {
    UINT length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

} // namespace

CComBSTR::CComBSTR(LPCOLESTR text) : m_str(SysAllocString(text)) {}

CComBSTR::CComBSTR(UINT length, LPCOLESTR text) : m_str(SysAllocStringLen(text, length)) {}

CComBSTR::CComBSTR(std::string_view ansi) : m_str(platform::com::AnsiToBstr(ansi)) {}

CComBSTR::CComBSTR(const CComBSTR& other) : m_str(CopyOf(other.m_str)) {}

CComBSTR::CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}

CComBSTR::~CComBSTR() {
    SysFreeString(m_str);
}

CComBSTR& CComBSTR::operator=(const CComBSTR& other) {
    if (this != std::addressof(other))
        Attach(CopyOf(other.m_str));
    return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept {
    if (this != std::addressof(other))
        Attach(std::exchange(other.m_str, nullptr));
    return *this;
}

CComBSTR& CComBSTR::operator=(LPCOLESTR text) {
    Attach(SysAllocString(text)); // copied before the old text is freed: text may lie in it
    return *this;
}

BSTR* CComBSTR::operator&() {
    Empty();
    return &m_str;
}

UINT CComBSTR::Length() const {
    return SysStringLen(m_str);
}

UINT CComBSTR::ByteLength() const {
    return SysStringByteLen(m_str);
}

void CComBSTR::Empty() {
    SysFreeString(std::exchange(m_str, nullptr));
}

void CComBSTR::Attach(BSTR text) {
    SysFreeString(m_str);
    m_str = text;
}

BSTR CComBSTR::Detach() {
    return std::exchange(m_str, nullptr);
}

BSTR CComBSTR::Copy() const {
    return CopyOf(m_str);
}

HRESULT CComBSTR::CopyTo(BSTR* out) const {
    if (out == nullptr)
        return E_POINTER;
    *out = Copy();
    return *out != nullptr || m_str == nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CComBSTR::Append(LPCOLESTR text) {
    return text != nullptr ? AppendChars(text, TextLength(text)) : S_OK;
}

HRESULT CComBSTR::AppendBSTR(BSTR text) {
    return AppendChars(text, SysStringLen(text));
}

HRESULT CComBSTR::AppendChars(LPCOLESTR text, UINT length) {
    if (length == 0)
        return S_OK;
    const UINT own = Length();
    if (own + length < own)
        return E_OUTOFMEMORY;
    BSTR joined = SysAllocStringLen(nullptr, own + length);
    if (joined == nullptr)
        return E_OUTOFMEMORY;
    std::copy_n(m_str, own, joined);
    std::copy_n(text, length, joined + own);
    Attach(joined);
    return S_OK;
}

std::string CComBSTR::ToAnsi() const {
    return platform::com::BstrToAnsi(m_str);
}
