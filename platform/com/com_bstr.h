#pragma once
// CComBSTR: an owning BSTR, freed when the object goes away, with conversions from and to the
// 8-bit code page 1252 texts. A copy that runs out of memory leaves a null (empty) text. Not
// synchronised: one object is used by one thread at a time.

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"

#include <string>
#include <string_view>

class CComBSTR {
public:
    CComBSTR() = default;
    // A copy of the NUL-terminated text; null stays null.
    CComBSTR(LPCOLESTR text);
    CComBSTR(UINT length, LPCOLESTR text);
    // The 1252 text converted to 16 bits.
    explicit CComBSTR(std::string_view ansi);
    CComBSTR(const CComBSTR& other);
    CComBSTR(CComBSTR&& other) noexcept;
    ~CComBSTR();

    CComBSTR& operator=(const CComBSTR& other);
    CComBSTR& operator=(CComBSTR&& other) noexcept;
    CComBSTR& operator=(LPCOLESTR text);

    operator BSTR() const { return m_str; }
    // The address to receive a new BSTR into; the one held so far is freed first.
    BSTR* operator&();

    UINT Length() const;
    UINT ByteLength() const;
    // Frees the text; the object holds null.
    void Empty();
    // Takes over a BSTR the caller owns, freeing the one held.
    void Attach(BSTR text);
    // Hands the held BSTR to the caller.
    BSTR Detach();
    // A new copy of the text (same byte length) that the caller owns; null for null.
    BSTR Copy() const;
    HRESULT CopyTo(BSTR* out) const;
    // Append a NUL-terminated text / all characters of a BSTR; E_OUTOFMEMORY leaves the text as
    // it was.
    HRESULT Append(LPCOLESTR text);
    HRESULT AppendBSTR(BSTR text);
    // The text in code page 1252 ('?' for characters it lacks).
    std::string ToAnsi() const;

    BSTR m_str = nullptr;

private:
    HRESULT AppendChars(LPCOLESTR text, UINT length);
};
