#include "platform/com/variant_compare.h"

#include "platform/com/code_page.h"
#include "platform/com/decimal.h"
#include "platform/os/string_compare.h"

#include <string>
#include <string_view>

namespace platform::com {

namespace {

bool IsExactNumber(VARTYPE type) {
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_CY:
    case VT_BOOL:
    case VT_DECIMAL:
        return true;
    default:
        return false;
    }
}

bool IsFloatNumber(VARTYPE type) {
    return type == VT_R4 || type == VT_R8 || type == VT_DATE;
}

bool IsNumber(VARTYPE type) {
    return IsExactNumber(type) || IsFloatNumber(type);
}

template <class T> HRESULT Order(const T& left, const T& right) {
    return left < right ? VARCMP_LT : right < left ? VARCMP_GT : VARCMP_EQ;
}

// The digits of a decimal's magnitude split at its point: the whole part without leading zeros
// and the fraction without trailing zeros.
struct DecimalDigits {
    std::string whole;
    std::string fraction;
};

DecimalDigits DigitsOf(const DECIMAL& value) {
    std::string digits = DecimalMantissaDigits(value);
    if (digits.size() <= value.scale)
        digits.insert(0, value.scale - digits.size() + 1, '0');
    DecimalDigits split{digits.substr(0, digits.size() - value.scale),
                        digits.substr(digits.size() - value.scale)};
    split.whole.erase(0, split.whole.find_first_not_of('0'));
    split.fraction.erase(split.fraction.find_last_not_of('0') + 1);
    return split;
}

HRESULT CompareMagnitudes(const DECIMAL& left, const DECIMAL& right) {
    const DecimalDigits a = DigitsOf(left);
    const DecimalDigits b = DigitsOf(right);
    if (a.whole.size() != b.whole.size())
        return Order(a.whole.size(), b.whole.size());
    if (a.whole != b.whole)
        return Order(a.whole, b.whole);
    return Order(a.fraction, b.fraction);
}

HRESULT CompareDecimals(const DECIMAL& left, const DECIMAL& right) {
    const bool leftNegative = (left.sign & DECIMAL_NEG) && !DecimalIsZero(left);
    const bool rightNegative = (right.sign & DECIMAL_NEG) && !DecimalIsZero(right);
    if (leftNegative != rightNegative)
        return leftNegative ? VARCMP_LT : VARCMP_GT;
    const HRESULT magnitude = CompareMagnitudes(left, right);
    if (!leftNegative || magnitude == VARCMP_EQ)
        return magnitude;
    return magnitude == VARCMP_LT ? VARCMP_GT : VARCMP_LT;
}

HRESULT CompareNumbers(const VARIANT& left, const VARIANT& right) {
    const VARTYPE common = IsFloatNumber(left.vt) || IsFloatNumber(right.vt) ? VT_R8 : VT_DECIMAL;
    VARIANT a;
    VARIANT b;
    VariantInit(&a);
    VariantInit(&b);
    HRESULT hr = VariantChangeType(&a, &left, 0, common);
    if (SUCCEEDED(hr))
        hr = VariantChangeType(&b, &right, 0, common);
    if (FAILED(hr))
        return hr;
    return common == VT_R8 ? Order(a.dblVal, b.dblVal) : CompareDecimals(a.decVal, b.decVal);
}

std::u16string_view TextOf(const VARIANT& value) {
    if (value.vt != VT_BSTR || value.bstrVal == nullptr)
        return std::u16string_view();
    return std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal));
}

HRESULT CompareTexts(const VARIANT& left, const VARIANT& right) {
    const std::u16string_view a = TextOf(left);
    const std::u16string_view b = TextOf(right);
    if (a == b)
        return VARCMP_EQ;
    const std::string ansiA = WideToAnsi(a);
    const std::string ansiB = WideToAnsi(b);
    const int order =
        CompareStringA(LOCALE_USER_DEFAULT, 0, ansiA.data(), static_cast<int>(ansiA.size()),
                       ansiB.data(), static_cast<int>(ansiB.size()));
    if (order == CSTR_LESS_THAN)
        return VARCMP_LT;
    if (order == CSTR_GREATER_THAN)
        return VARCMP_GT;
    // Texts that differ only outside the code page keep the order of their characters.
    return Order(a, b);
}

} // namespace

} // namespace platform::com

HRESULT VarCmp(const VARIANT* left, const VARIANT* right, LCID locale, ULONG flags) {
    using namespace platform::com;
    if (left == nullptr || right == nullptr || locale != LOCALE_USER_DEFAULT || flags != 0)
        return E_INVALIDARG;
    if (left->vt == VT_NULL || right->vt == VT_NULL)
        return VARCMP_NULL;
    const VARTYPE a = left->vt;
    const VARTYPE b = right->vt;
    if (a == VT_EMPTY && b == VT_EMPTY)
        return VARCMP_EQ;
    if ((a == VT_BSTR || a == VT_EMPTY) && (b == VT_BSTR || b == VT_EMPTY))
        return CompareTexts(*left, *right);
    if ((IsNumber(a) || a == VT_EMPTY) && (IsNumber(b) || b == VT_EMPTY))
        return CompareNumbers(*left, *right);
    return DISP_E_TYPEMISMATCH;
}
