#include "platform/com/variant.h"

#include "platform/com/decimal.h"
#include "platform/com/ole_date.h"
#include "platform/com/safearray.h"
#include "platform/com/variant_text.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace platform::com;

// The types a VARIANT holds by value.
bool IsValueType(VARTYPE type) {
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_BOOL:
    case VT_ERROR:
    case VT_DECIMAL:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return true;
    default:
        return false;
    }
}

bool IsArrayOf(VARTYPE type) {
    return (type & VT_ARRAY) != 0 &&
           ((type & ~VT_ARRAY) == VT_VARIANT || (type & ~VT_ARRAY) == VT_BSTR ||
            (type & ~VT_ARRAY) == VT_UI1);
}

bool IsValidType(VARTYPE type) {
    if ((type & VT_BYREF) != 0) {
        const VARTYPE target = type & ~VT_BYREF;
        return target == VT_VARIANT || IsArrayOf(target) ||
               (IsValueType(target) && target != VT_EMPTY && target != VT_NULL);
    }
    return IsArrayOf(type) || IsValueType(type);
}

// A deep copy of a VARIANT of a valid type into *out (uninitialised).
HRESULT CopyValue(VARIANT* out, const VARIANT& in) {
    *out = in;
    if ((in.vt & VT_BYREF) != 0)
        return S_OK;
    if ((in.vt & VT_ARRAY) != 0) {
        const HRESULT hr = SafeArrayCopy(in.parray, &out->parray);
        if (FAILED(hr))
            VariantInit(out);
        return hr;
    }
    switch (in.vt) {
    case VT_BSTR:
        if (in.bstrVal != nullptr) {
            out->bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(in.bstrVal),
                                                 SysStringByteLen(in.bstrVal));
            if (out->bstrVal == nullptr) {
                VariantInit(out);
                return E_OUTOFMEMORY;
            }
        }
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (in.punkVal != nullptr)
            in.punkVal->AddRef();
        break;
    default:
        break;
    }
    return S_OK;
}

// The value a VT_BYREF VARIANT refers to, as a by-value VARIANT that owns nothing.
HRESULT ReadThrough(const VARIANT& in, VARIANT* out) {
    *out = in;
    for (int depth = 0; (out->vt & VT_BYREF) != 0; ++depth) {
        const VARIANT ref = *out;
        if (ref.byref == nullptr || depth == 2)
            return E_INVALIDARG;
        const VARTYPE type = ref.vt & ~VT_BYREF;
        VariantInit(out);
        if ((type & VT_ARRAY) != 0) {
            out->parray = *ref.pparray;
        } else {
            switch (type) {
            case VT_VARIANT:
                *out = *ref.pvarVal;
                if (!IsValidType(out->vt))
                    return DISP_E_BADVARTYPE;
                continue;
            case VT_I2:
                out->iVal = *ref.piVal;
                break;
            case VT_I4:
                out->lVal = *ref.plVal;
                break;
            case VT_I8:
                out->llVal = *ref.pllVal;
                break;
            case VT_UI1:
                out->bVal = *ref.pbVal;
                break;
            case VT_R4:
                out->fltVal = *ref.pfltVal;
                break;
            case VT_R8:
                out->dblVal = *ref.pdblVal;
                break;
            case VT_CY:
                out->cyVal = *ref.pcyVal;
                break;
            case VT_DATE:
                out->date = *ref.pdate;
                break;
            case VT_BSTR:
                out->bstrVal = *ref.pbstrVal;
                break;
            case VT_BOOL:
                out->boolVal = *ref.pboolVal;
                break;
            case VT_ERROR:
                out->scode = *ref.pscode;
                break;
            case VT_DECIMAL:
                out->decVal = *ref.pdecVal;
                break;
            case VT_UNKNOWN:
                out->punkVal = *ref.ppunkVal;
                break;
            case VT_DISPATCH:
                out->pdispVal = *ref.ppdispVal;
                break;
            }
        }
        out->vt = type;
    }
    return S_OK;
}

// The number a scalar VARIANT holds, in the form that converts without loss.
struct Number {
    enum Kind { kInteger, kReal, kCurrency, kDecimal, kText } kind;
    LONGLONG integer = 0;
    double real = 0;
    int realDigits = 15; // significant digits of a real: 7 for VT_R4
    CY currency{};
    DECIMAL decimal{};
    std::u16string_view text;
};

// The number of a value of the numeric, text, date and boolean types; false for the others.
bool ReadNumber(const VARIANT& in, Number* out) {
    switch (in.vt) {
    case VT_EMPTY:
        out->kind = Number::kInteger;
        return true;
    case VT_I2:
        out->kind = Number::kInteger, out->integer = in.iVal;
        return true;
    case VT_I4:
        out->kind = Number::kInteger, out->integer = in.lVal;
        return true;
    case VT_I8:
        out->kind = Number::kInteger, out->integer = in.llVal;
        return true;
    case VT_UI1:
        out->kind = Number::kInteger, out->integer = in.bVal;
        return true;
    case VT_BOOL:
        out->kind = Number::kInteger, out->integer = in.boolVal != VARIANT_FALSE ? -1 : 0;
        return true;
    case VT_R4:
        out->kind = Number::kReal, out->real = in.fltVal, out->realDigits = 7;
        return true;
    case VT_R8:
        out->kind = Number::kReal, out->real = in.dblVal;
        return true;
    case VT_DATE:
        out->kind = Number::kReal, out->real = in.date;
        return true;
    case VT_CY:
        out->kind = Number::kCurrency, out->currency = in.cyVal;
        return true;
    case VT_DECIMAL:
        out->kind = Number::kDecimal, out->decimal = in.decVal;
        return true;
    case VT_BSTR:
        out->kind = Number::kText;
        out->text =
            std::u16string_view(in.bstrVal != nullptr ? in.bstrVal : u"", SysStringLen(in.bstrVal));
        return true;
    default:
        return false;
    }
}

// Whole numbers round half to even (the default rounding mode), as COM rounds them.
HRESULT RealToInt64(double value, LONGLONG* out) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -0x1p63 && rounded < 0x1p63))
        return DISP_E_OVERFLOW;
    *out = static_cast<LONGLONG>(rounded);
    return S_OK;
}

HRESULT ToInt64(const Number& n, LONGLONG* out) {
    switch (n.kind) {
    case Number::kInteger:
        *out = n.integer;
        return S_OK;
    case Number::kReal:
        return RealToInt64(n.real, out);
    case Number::kCurrency:
        return DecimalToInt64(DecimalFromCy(n.currency), out);
    case Number::kDecimal:
        return DecimalToInt64(n.decimal, out);
    case Number::kText: {
        DECIMAL value;
        const HRESULT hr = ParseDecimal(n.text, &value);
        return FAILED(hr) ? hr : DecimalToInt64(value, out);
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// The value as a double; a text is read as a date when asDate.
HRESULT ToDouble(const Number& n, bool asDate, double* out) {
    switch (n.kind) {
    case Number::kInteger:
        *out = static_cast<double>(n.integer);
        return S_OK;
    case Number::kReal:
        *out = n.real;
        return S_OK;
    case Number::kCurrency:
        *out = static_cast<double>(n.currency.int64) / 10000.0;
        return S_OK;
    case Number::kDecimal:
        *out = DecimalToDouble(n.decimal);
        return S_OK;
    case Number::kText:
        return asDate ? ParseDate(n.text, out) : ParseDouble(n.text, out);
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT ToDecimal(const Number& n, DECIMAL* out) {
    switch (n.kind) {
    case Number::kInteger:
        *out = DecimalFromInt64(n.integer);
        return S_OK;
    case Number::kReal:
        return DecimalFromDouble(n.real, n.realDigits, out);
    case Number::kCurrency:
        *out = DecimalFromCy(n.currency);
        return S_OK;
    case Number::kDecimal:
        *out = n.decimal;
        return S_OK;
    case Number::kText:
        return ParseDecimal(n.text, out);
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT ToCurrency(const Number& n, CY* out) {
    if (n.kind == Number::kReal) {
        return RealToInt64(n.real * 10000.0, &out->int64);
    }
    DECIMAL value;
    const HRESULT hr = ToDecimal(n, &value);
    return FAILED(hr) ? hr : DecimalToCy(value, out);
}

HRESULT ToBool(const Number& n, VARIANT_BOOL* out) {
    bool set = false;
    switch (n.kind) {
    case Number::kInteger:
        set = n.integer != 0;
        break;
    case Number::kReal:
        set = n.real != 0;
        break;
    case Number::kCurrency:
        set = n.currency.int64 != 0;
        break;
    case Number::kDecimal:
        set = !DecimalIsZero(n.decimal);
        break;
    case Number::kText:
        return ParseBool(n.text, out);
    }
    *out = set ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ToText(const VARIANT& in, const Number& n, USHORT flags, BSTR* out) {
    std::u16string text;
    HRESULT hr = S_OK;
    switch (in.vt) {
    case VT_EMPTY:
        break;
    case VT_BOOL:
        text = FormatBool(in.boolVal, (flags & VARIANT_ALPHABOOL) != 0);
        break;
    case VT_DATE:
        hr = FormatDate(in.date, &text);
        break;
    case VT_R4:
    case VT_R8:
        text = FormatDouble(n.real, n.realDigits);
        break;
    case VT_CY:
        text = FormatCurrency(n.currency);
        break;
    case VT_DECIMAL:
        text = FormatDecimal(n.decimal);
        break;
    default:
        text = FormatInteger(n.integer);
        break;
    }
    if (FAILED(hr))
        return hr;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// A whole number in the range of the integer type, stored into result.
HRESULT StoreInteger(LONGLONG value, VARTYPE type, VARIANT* result) {
    switch (type) {
    case VT_I2:
        if (value < std::numeric_limits<SHORT>::min() || value > std::numeric_limits<SHORT>::max())
            return DISP_E_OVERFLOW;
        result->iVal = static_cast<SHORT>(value);
        return S_OK;
    case VT_I4:
        if (value < std::numeric_limits<LONG>::min() || value > std::numeric_limits<LONG>::max())
            return DISP_E_OVERFLOW;
        result->lVal = static_cast<LONG>(value);
        return S_OK;
    case VT_UI1:
        if (value < 0 || value > 255)
            return DISP_E_OVERFLOW;
        result->bVal = static_cast<BYTE>(value);
        return S_OK;
    default:
        result->llVal = value;
        return S_OK;
    }
}

// Converts between the scalar types; *out is uninitialised and set only on success.
HRESULT ConvertNumber(const VARIANT& in, USHORT flags, VARTYPE type, VARIANT* out) {
    Number n;
    if (!ReadNumber(in, &n))
        return DISP_E_TYPEMISMATCH;
    if (n.kind == Number::kDecimal && !DecimalIsValid(n.decimal))
        return E_INVALIDARG;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = S_OK;
    LONGLONG integer = 0;
    double real = 0;
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
        hr = ToInt64(n, &integer);
        if (SUCCEEDED(hr))
            hr = StoreInteger(integer, type, &result);
        break;
    case VT_R4:
        hr = ToDouble(n, false, &real);
        if (SUCCEEDED(hr) && std::isfinite(real) && std::fabs(real) > FLT_MAX)
            hr = DISP_E_OVERFLOW;
        else if (SUCCEEDED(hr))
            result.fltVal = static_cast<float>(real);
        break;
    case VT_R8:
        hr = ToDouble(n, false, &result.dblVal);
        break;
    case VT_DATE:
        hr = ToDouble(n, true, &result.date);
        if (SUCCEEDED(hr) && !DateIsValid(result.date))
            hr = DISP_E_OVERFLOW;
        break;
    case VT_CY:
        hr = ToCurrency(n, &result.cyVal);
        break;
    case VT_DECIMAL:
        hr = ToDecimal(n, &result.decVal);
        break;
    case VT_BOOL:
        hr = ToBool(n, &result.boolVal);
        break;
    case VT_BSTR:
        hr = ToText(in, n, flags, &result.bstrVal);
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr))
        return hr;
    *out = result;
    out->vt = type; // after the value: a DECIMAL overlays vt
    return S_OK;
}

HRESULT ConvertInterface(const VARIANT& in, VARTYPE type, VARIANT* out) {
    VariantInit(out);
    void* converted = nullptr;
    if (in.punkVal != nullptr) {
        const HRESULT hr = in.punkVal->QueryInterface(
            type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &converted);
        if (FAILED(hr))
            return hr;
    }
    out->vt = type;
    if (type == VT_DISPATCH)
        out->pdispVal = static_cast<IDispatch*>(converted);
    else
        out->punkVal = static_cast<IUnknown*>(converted);
    return S_OK;
}

// The value of in (by value, of a valid type) converted to type into *out (uninitialised).
HRESULT Convert(const VARIANT& in, USHORT flags, VARTYPE type, VARIANT* out) {
    VariantInit(out);
    if (type == VT_EMPTY)
        return S_OK;
    if (in.vt == VT_NULL || type == VT_NULL) {
        if (in.vt != VT_NULL && in.vt != VT_EMPTY)
            return DISP_E_TYPEMISMATCH;
        if (type != VT_NULL)
            return DISP_E_TYPEMISMATCH;
        out->vt = VT_NULL;
        return S_OK;
    }
    if (in.vt == type)
        return CopyValue(out, in);
    if ((in.vt == VT_UNKNOWN || in.vt == VT_DISPATCH) &&
        (type == VT_UNKNOWN || type == VT_DISPATCH))
        return ConvertInterface(in, type, out);
    return ConvertNumber(in, flags, type, out);
}

} // namespace

void VariantInit(VARIANT* value) {
    *value = VARIANT{};
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* value) {
    if (value == nullptr)
        return E_INVALIDARG;
    // Texts and values that own nothing are the common case: they are emptied directly.
    if (value->vt == VT_BSTR) {
        const BSTR text = value->bstrVal;
        VariantInit(value);
        SysFreeString(text);
        return S_OK;
    }
    if (value->vt != VT_UNKNOWN && value->vt != VT_DISPATCH && IsValueType(value->vt)) {
        VariantInit(value);
        return S_OK;
    }
    if (!IsValidType(value->vt))
        return DISP_E_BADVARTYPE;
    const VARIANT old = *value;
    if ((old.vt & VT_BYREF) == 0 && (old.vt & VT_ARRAY) != 0) {
        const HRESULT hr = SafeArrayDestroy(old.parray);
        if (FAILED(hr))
            return hr;
    }
    // The VARIANT is emptied before a release, which may run code that looks at it.
    VariantInit(value);
    if (old.vt == VT_BSTR)
        SysFreeString(old.bstrVal);
    else if ((old.vt == VT_UNKNOWN || old.vt == VT_DISPATCH) && old.punkVal != nullptr)
        old.punkVal->Release();
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
    if (dest == nullptr || source == nullptr)
        return E_INVALIDARG;
    if (dest == source)
        return S_OK;
    if (!IsValidType(source->vt) || !IsValidType(dest->vt))
        return DISP_E_BADVARTYPE;
    VARIANT copy;
    const HRESULT hr = CopyValue(&copy, *source);
    const HRESULT cleared = VariantClear(dest);
    if (FAILED(cleared)) {
        VariantClear(&copy);
        return cleared;
    }
    if (SUCCEEDED(hr))
        *dest = copy;
    return hr;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE type) {
    if (dest == nullptr || source == nullptr)
        return E_INVALIDARG;
    if (!IsValidType(source->vt) || !IsValidType(type) || (type & VT_BYREF) != 0)
        return DISP_E_BADVARTYPE;
    VARIANT value;
    HRESULT hr = ReadThrough(*source, &value);
    if (FAILED(hr))
        return hr;
    VARIANT result;
    hr = Convert(value, flags, type, &result);
    if (FAILED(hr))
        return hr;
    // The result owns its own copies, so dest may be the source itself.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *dest = result;
    return S_OK;
}
