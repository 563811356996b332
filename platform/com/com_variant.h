#pragma once
// CComVariant: a VARIANT that owns its value and clears it when it goes away; usable wherever a
// VARIANT* is asked for. Not synchronised: one object is used by one thread at a time.

#include "platform/com/variant.h"

#include <string_view>

class CComVariant : public VARIANT {
public:
    CComVariant();
    // A deep copy (VariantCopy); when the copy fails the object is VT_ERROR holding the failure.
    CComVariant(const VARIANT& other);
    CComVariant(const CComVariant& other);
    CComVariant(CComVariant&& other) noexcept;
    // VT_BSTR with a copy of the text (a null text gives a null BSTR).
    CComVariant(LPCOLESTR text);
    // VT_BSTR with the 1252 text converted to 16 bits.
    explicit CComVariant(std::string_view ansi);
    CComVariant(bool value);
    CComVariant(BYTE value);
    CComVariant(SHORT value);
    // VT_I4, or VT_ERROR for type VT_ERROR.
    CComVariant(LONG value, VARTYPE type = VT_I4);
    CComVariant(LONGLONG value);
    CComVariant(float value);
    // VT_R8, or VT_DATE for type VT_DATE.
    CComVariant(double value, VARTYPE type = VT_R8);
    CComVariant(CY value);
    CComVariant(const DECIMAL& value);
    // VT_DISPATCH / VT_UNKNOWN holding a new reference (null is accepted).
    CComVariant(IDispatch* value);
    CComVariant(IUnknown* value);
    ~CComVariant();

    CComVariant& operator=(const CComVariant& other);
    CComVariant& operator=(CComVariant&& other) noexcept;
    CComVariant& operator=(const VARIANT& other);

    HRESULT Clear();
    // VariantCopy into this object.
    HRESULT Copy(const VARIANT* source);
    // Converts source (this object's own value when null) to type into this object.
    HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr);
    // Takes over source's value (source becomes VT_EMPTY) / hands the value to dest, which is
    // cleared first; this object becomes VT_EMPTY.
    HRESULT Attach(VARIANT* source);
    HRESULT Detach(VARIANT* dest);
};
