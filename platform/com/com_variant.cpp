#include "platform/com/com_variant.h"

#include "platform/com/code_page.h"

CComVariant::CComVariant() {
    VariantInit(this);
}

CComVariant::CComVariant(const VARIANT& other) : CComVariant() {
    *this = other;
}

CComVariant::CComVariant(const CComVariant& other) : CComVariant() {
    *this = other;
}

CComVariant::CComVariant(CComVariant&& other) noexcept : VARIANT(other) {
    VariantInit(&other);
}

CComVariant::CComVariant(LPCOLESTR text) : CComVariant() {
    vt = VT_BSTR;
    bstrVal = SysAllocString(text);
}

CComVariant::CComVariant(std::string_view ansi) : CComVariant() {
    vt = VT_BSTR;
    bstrVal = platform::com::AnsiToBstr(ansi);
}

CComVariant::CComVariant(bool value) : CComVariant() {
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(BYTE value) : CComVariant() {
    vt = VT_UI1;
    bVal = value;
}

CComVariant::CComVariant(SHORT value) : CComVariant() {
    vt = VT_I2;
    iVal = value;
}

CComVariant::CComVariant(LONG value, VARTYPE type) : CComVariant() {
    vt = type == VT_ERROR ? VT_ERROR : VT_I4;
    lVal = value;
}

CComVariant::CComVariant(LONGLONG value) : CComVariant() {
    vt = VT_I8;
    llVal = value;
}

CComVariant::CComVariant(float value) : CComVariant() {
    vt = VT_R4;
    fltVal = value;
}

CComVariant::CComVariant(double value, VARTYPE type) : CComVariant() {
    vt = type == VT_DATE ? VT_DATE : VT_R8;
    dblVal = value;
}

CComVariant::CComVariant(CY value) : CComVariant() {
    vt = VT_CY;
    cyVal = value;
}

CComVariant::CComVariant(const DECIMAL& value) : CComVariant() {
    decVal = value;
    vt = VT_DECIMAL; // after the value: a DECIMAL overlays vt
}

CComVariant::CComVariant(IDispatch* value) : CComVariant() {
    vt = VT_DISPATCH;
    pdispVal = value;
    if (value != nullptr)
        value->AddRef();
}

CComVariant::CComVariant(IUnknown* value) : CComVariant() {
    vt = VT_UNKNOWN;
    punkVal = value;
    if (value != nullptr)
        value->AddRef();
}

CComVariant::~CComVariant() {
    VariantClear(this);
}

CComVariant& CComVariant::operator=(const CComVariant& other) {
    return *this = static_cast<const VARIANT&>(other);
}

CComVariant& CComVariant::operator=(CComVariant&& other) noexcept {
    if (this != &other) {
        VariantClear(this);
        static_cast<VARIANT&>(*this) = other;
        VariantInit(&other);
    }
    return *this;
}

CComVariant& CComVariant::operator=(const VARIANT& other) {
    const HRESULT hr = VariantCopy(this, &other);
    if (FAILED(hr)) {
        VariantClear(this);
        vt = VT_ERROR;
        scode = hr;
    }
    return *this;
}

HRESULT CComVariant::Clear() {
    return VariantClear(this);
}

HRESULT CComVariant::Copy(const VARIANT* source) {
    return VariantCopy(this, source);
}

HRESULT CComVariant::ChangeType(VARTYPE type, const VARIANT* source) {
    return VariantChangeType(this, source != nullptr ? source : this, 0, type);
}

HRESULT CComVariant::Attach(VARIANT* source) {
    if (source == nullptr)
        return E_INVALIDARG;
    if (source == this)
        return S_OK;
    const HRESULT hr = VariantClear(this);
    if (FAILED(hr))
        return hr;
    static_cast<VARIANT&>(*this) = *source;
    VariantInit(source);
    return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* dest) {
    if (dest == nullptr)
        return E_INVALIDARG;
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
        return hr;
    *dest = *this;
    VariantInit(this);
    return S_OK;
}
