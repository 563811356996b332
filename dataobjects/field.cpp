#include "dataobjects/field.h"

#include "interfaces/number_field_type.h"
#include "platform/com/code_page.h"
#include "platform/com/variant_text.h"
#include "platform/com/variant_time.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace {

// The scale of a column that has none: a floating-point column.
constexpr int kNoScale = 255;

bool IsNumericType(LONG type) {
    return type == vtlSingle || type == vtlDouble || type == vtlDecimal || type == vtlNumeric ||
           type == vtlVarNumeric;
}

bool IsDateType(LONG type) {
    return type == vtlDate || type == vtlDBDate || type == vtlDBTimeStamp;
}

// The value keeps its type with a zero payload (what it owned is freed first); a reference or an
// array, which must not point nowhere, becomes VT_EMPTY.
void ZeroPayload(CComVariant& value) {
    const VARTYPE type = value.vt;
    value.Clear();
    if ((type & (VT_BYREF | VT_ARRAY)) == 0) {
        std::memset(static_cast<VARIANT*>(&value), 0, sizeof(VARIANT));
        value.vt = type;
    }
}

// The number text as the locale and the database may write it, in place: quotes go, a comma
// becomes the point.
void UnquoteNumber(std::string& text) {
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '"' || c == '\''; }),
        text.end());
    std::replace(text.begin(), text.end(), ',', '.');
}

// Reshapes the unquoted number text in place to exactly scale decimals after a point (see
// get_value). An exponent form has been written out in full before. An empty text stays empty:
// decimals alone (".00") would read as the number 0 where no number was given. A column without
// a scale (a floating-point column reports 255) keeps the number's own decimals: padding them to
// 255 places or cutting them off would both misstate the value.
void ReshapeNumber(std::string& text, LONG type, int scale) {
    if (text.empty() || scale == kNoScale)
        return;
    const size_t point =
        static_cast<size_t>(std::find(text.begin(), text.end(), '.') - text.begin());
    const bool variable = type == vtlVarNumeric;
    const size_t wanted = static_cast<size_t>(scale);
    if (point == text.size()) {
        if (scale > 0) {
            text += '.';
            text.append(wanted, '0');
        }
        return;
    }
    if (scale == 0 && !variable) {
        if (point == 0)
            text = "0";
        else
            text.resize(point);
        return;
    }
    const size_t decimals = text.size() - point - 1;
    if (decimals < wanted)
        text.append(wanted - decimals, '0');
    else if (decimals > wanted && !variable)
        text.resize(point + 1 + wanted);
}

// The stored text as the code page gives it, when it holds only the characters of a plain number
// (digits, signs, points), the form a number keeps once it has been read as text: such a text
// has the same bytes in both forms, no quotes or commas and no exponent to write out. False (out
// empty) for any other text.
bool PlainNumberText(BSTR stored, std::string& out) {
    const UINT length = SysStringLen(stored);
    if (length == 0)
        return false;
    out.resize(length);
    for (UINT i = 0; i < length; ++i) {
        const OLECHAR c = stored[i];
        if ((c < u'0' || c > u'9') && c != u'-' && c != u'+' && c != u'.') {
            out.clear();
            return false;
        }
        out[i] = static_cast<char>(c);
    }
    return true;
}

// A new BSTR of a text of ASCII characters, which every code page reads as themselves; null when
// there is no memory.
BSTR AsciiToBstr(const std::string& text) {
    const BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (wide != nullptr)
        std::copy(text.begin(), text.end(), wide);
    return wide;
}

// Changes the stored value to a text in place, by the variant conversion, except that a double
// or a single is written with every digit that tells it apart from its neighbours (the
// conversion's 15 or 7 digits lose the others): its text reads back as the number itself.
HRESULT ChangeToText(CComVariant& value) {
    if (value.vt != VT_R8 && value.vt != VT_R4)
        return VariantChangeType(&value, &value, 0, VT_BSTR);
    const std::u16string text = value.vt == VT_R8 ? platform::com::FormatDoubleExactly(value.dblVal)
                                                  : platform::com::FormatFloatExactly(value.fltVal);
    const BSTR converted = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (converted == nullptr)
        return E_OUTOFMEMORY;
    value.Clear();
    value.vt = VT_BSTR;
    value.bstrVal = converted;
    return S_OK;
}

// Whether two number texts (a point or the user's decimal separator) read as the same double.
bool SameNumber(const std::string& left, const std::string& right) {
    double a = 0;
    double b = 0;
    return SUCCEEDED(platform::com::ParseDouble(std::u16string(left.begin(), left.end()), &a)) &&
           SUCCEEDED(platform::com::ParseDouble(std::u16string(right.begin(), right.end()), &b)) &&
           a == b;
}

// One part of a YYYYMMDD text: the characters [start, start + count) that the text has, read as
// a signed decimal number (leading white space and a sign, up to the first other character); 0
// when there are no digits.
int DatePart(const std::u16string& text, size_t start, size_t count) {
    if (start >= text.size())
        return 0;
    const std::u16string part = text.substr(start, count);
    size_t i = 0;
    while (i < part.size() && (part[i] == u' ' || (part[i] >= u'\t' && part[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == u'+' || part[i] == u'-'))
        negative = part[i++] == u'-';
    int value = 0;
    for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i)
        value = value * 10 + (part[i] - u'0');
    return negative ? -value : value;
}

// The day of a text YYYYMMDD read part by part (see DatePart), at 00:00; false when a part is out
// of its range or the platform refuses the day.
bool DayOfDigits(const std::u16string& text, DATE* out) {
    const int year = DatePart(text, 0, 4);
    const int month = DatePart(text, 4, 2);
    const int day = DatePart(text, 6, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    return SystemTimeToVariantTime(&time, out) != 0;
}

// Whether a text is a plain decimal number: a sign, digits and one point, a digit at least, short
// enough that no double overflows or vanishes. The number conversion reads every such text,
// whatever the user's locale (a point always reads as the decimal point); a record read again
// sets its number fields with such texts.
bool IsPlainDecimal(const OLECHAR* text, UINT length) {
    constexpr UINT kLongest = 300;
    if (length > kLongest)
        return false;
    UINT i = length > 0 && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < length; ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            digit = true;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// Whether a text may become the value of a field of the type: a number field takes an empty text
// or one that is wholly a number in the user's locale, a date field an empty text, a date in the
// user's locale or exactly eight digits YYYYMMDD of a day; other types take any text. S_OK, or
// the failed conversion's HRESULT.
HRESULT CheckText(const VARIANT& text, LONG type) {
    const bool number = IsNumberFieldType(type);
    const UINT length = SysStringLen(text.bstrVal);
    if ((!number && !IsDateType(type)) || length == 0)
        return S_OK;
    if (number && IsPlainDecimal(text.bstrVal, length))
        return S_OK;
    CComVariant converted;
    const HRESULT hr = converted.ChangeType(number ? VT_R8 : VT_DATE, &text);
    if (SUCCEEDED(hr) || number)
        return hr;
    const std::u16string digits(text.bstrVal, length);
    DATE day = 0;
    const bool eightDigits =
        digits.size() == 8 && digits.find_first_not_of(u"0123456789") == std::u16string::npos;
    return eightDigits && DayOfDigits(digits, &day) ? S_OK : hr;
}

} // namespace

HRESULT CField::CreateInstance(CField** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = new (std::nothrow) CField();
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

int CField::InitFromAdoField(Field* adoField, CRecordBuffer* owner, bool withValue) {
    m_owner = owner;
    const CComPtr<Field> column(adoField);
    if (column == nullptr)
        return 1;
    column->get_Name(&m_name);
    column->get_NumericScale(&m_numericScale);
    column->get_Type(&m_type);
    column->get_DefinedSize(&m_definedSize);
    column->get_Precision(&m_precision);
    if (withValue) {
        m_value.Clear();
        column->get_Value(&m_value);
    } else {
        ZeroPayload(m_value);
        ZeroPayload(m_underlyingValue);
        ZeroPayload(m_originalValue);
    }
    return 1;
}

int CField::FetchValue(IWydField* source, CRecordBuffer* owner, bool withValues) {
    const CComPtr<IWydField> from(source);
    m_owner = owner;
    if (from == nullptr)
        return 1;
    from->get_Name(&m_name);
    from->get_NumericScale(&m_numericScale);
    from->get_Type(&m_type);
    from->get_DefinedSize(&m_definedSize);
    from->get_Precision(&m_precision);
    if (withValues) {
        void* object = nullptr;
        if (SUCCEEDED(from->QueryInterface(IID_NULL, &object)) && object != nullptr)
            m_modified = static_cast<CField*>(object)->m_modified;
        m_value.Clear();
        from->get_value(&m_value);
        m_originalValue.Clear();
        from->get_OriginalValue(&m_originalValue);
    } else {
        m_value = CComVariant(LONG(0));
        m_originalValue = CComVariant(LONG(0));
        m_underlyingValue = CComVariant(LONG(0));
    }
    return 1;
}

HRESULT CField::PutOriginalValue(VARIANT value) {
    return VariantCopy(&m_originalValue, &value);
}

void CField::KeepValueAsOriginal() {
    CComVariant value;
    if (SUCCEEDED(get_value(&value)))
        m_originalValue = value;
    else
        m_originalValue = m_value;
    m_modified = 0;
}

int CField::GetModifiedFlag(short* out) {
    if (out != nullptr)
        *out = m_modified;
    return 0;
}

int CField::SetModifiedFlag(short flag) {
    m_modified = flag;
    return 0;
}

HRESULT CField::get_ActualSize(LONG* pActualSize) {
    if (pActualSize == nullptr)
        return E_POINTER;
    *pActualSize = m_actualSize;
    return S_OK;
}

HRESULT CField::get_Attributes(LONG* pAttribute) {
    if (pAttribute == nullptr)
        return E_POINTER;
    *pAttribute = m_attributes;
    return S_OK;
}

HRESULT CField::put_Attributes(LONG attribute) {
    m_attributes = attribute;
    return S_OK;
}

HRESULT CField::get_DefinedSize(LONG* pDefinedSize) {
    if (pDefinedSize == nullptr)
        return E_POINTER;
    *pDefinedSize = m_definedSize;
    return S_OK;
}

HRESULT CField::put_DefinedSize(LONG definedSize) {
    m_definedSize = definedSize;
    return S_OK;
}

HRESULT CField::get_Name(BSTR* pName) {
    if (pName == nullptr)
        return E_POINTER;
    *pName = m_name.Copy();
    return *pName == nullptr && m_name.m_str != nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT CField::get_NumericScale(BYTE* NumericScale) {
    if (NumericScale == nullptr)
        return E_POINTER;
    *NumericScale = m_numericScale;
    return S_OK;
}

HRESULT CField::put_NumericScale(BYTE numericScale) {
    m_numericScale = numericScale;
    return S_OK;
}

HRESULT CField::get_OriginalValue(VARIANT* pOriginalValue) {
    if (pOriginalValue == nullptr)
        return E_POINTER;
    VariantInit(pOriginalValue);
    return VariantCopy(pOriginalValue, &m_originalValue);
}

HRESULT CField::get_Precision(BYTE* pPrecision) {
    if (pPrecision == nullptr)
        return E_POINTER;
    *pPrecision = m_precision;
    return S_OK;
}

HRESULT CField::put_Precision(BYTE precision) {
    m_precision = precision;
    return S_OK;
}

HRESULT CField::get_Type(LONG* pType) {
    if (pType == nullptr)
        return E_POINTER;
    *pType = m_type;
    return S_OK;
}

HRESULT CField::put_Type(LONG type) {
    m_type = type;
    return S_OK;
}

HRESULT CField::get_UnderlyingValue(VARIANT* pUnderlyingValue) {
    if (pUnderlyingValue == nullptr)
        return E_POINTER;
    VariantInit(pUnderlyingValue);
    return VariantCopy(pUnderlyingValue, &m_underlyingValue);
}

HRESULT CField::get_value(VARIANT* pValue) {
    if (pValue == nullptr)
        return E_POINTER;
    VariantInit(pValue);
    if (m_value.vt != VT_EMPTY && m_value.vt != VT_NULL) {
        if (IsNumericType(m_type))
            return GetNumericValue(pValue);
        if (IsDateType(m_type))
            return GetDateValue(pValue);
    }
    return VariantCopy(pValue, &m_value);
}

bool CField::GetPlainNumberText(std::string& out) const {
    out.clear();
    if (m_value.vt != VT_BSTR || !IsNumericType(m_type) || !PlainNumberText(m_value.bstrVal, out))
        return false;
    ReshapeNumber(out, m_type, m_numericScale);
    return true;
}

HRESULT CField::GetNumericValue(VARIANT* pValue) {
    // A value stored as a plain number text, as every read but the first leaves it, is reshaped
    // without the conversions.
    std::string text;
    const bool plain = GetPlainNumberText(text);
    if (!plain) {
        const HRESULT hr = ChangeToText(m_value);
        if (FAILED(hr))
            return hr;
        text = platform::com::BstrToAnsi(m_value.bstrVal);
        // A number written with an exponent ("1.5E-07") is reshaped from its full form; one too
        // large for that keeps the exponent, and so does one that a scale does not cut whose
        // full form would lose digits (beyond the 28 decimals it can hold: "1E-300").
        if (text.find_first_of("Ee") != std::string::npos) {
            CComVariant full;
            if (SUCCEEDED(full.ChangeType(VT_DECIMAL, &m_value)) &&
                SUCCEEDED(full.ChangeType(VT_BSTR))) {
                std::string written = platform::com::BstrToAnsi(full.bstrVal);
                if (m_numericScale != kNoScale || SameNumber(written, text))
                    text = std::move(written);
            }
        }
        UnquoteNumber(text);
        ReshapeNumber(text, m_type, m_numericScale);
    }
    const BSTR shaped = plain ? AsciiToBstr(text) : platform::com::AnsiToBstr(text);
    if (shaped == nullptr)
        return E_OUTOFMEMORY;
    pValue->vt = VT_BSTR;
    pValue->bstrVal = shaped;
    return S_OK;
}

HRESULT CField::GetDateValue(VARIANT* pValue) {
    const HRESULT hr = VariantChangeType(&m_value, &m_value, 0, VT_DATE);
    if (SUCCEEDED(hr))
        return VariantCopy(pValue, &m_value);
    if (m_value.vt != VT_BSTR)
        return hr;
    // A text YYYYMMDD that the locale's date form does not read.
    const std::u16string text(m_value.bstrVal, SysStringLen(m_value.bstrVal));
    DATE date = 0;
    if (!DayOfDigits(text, &date))
        return hr;
    m_value = CComVariant(date, VT_DATE);
    return VariantCopy(pValue, &m_value);
}

HRESULT CField::put_value(VARIANT value) {
    // A record's field refuses a text that its column would take as another value or drop.
    if (m_owner != nullptr && value.vt == VT_BSTR) {
        const HRESULT checked = CheckText(value, m_type);
        if (FAILED(checked))
            return checked;
    }
    if (m_modified == 0)
        m_originalValue = m_value;
    m_modified = -1;
    return VariantCopy(&m_value, &value);
}

HRESULT CField::AppendChunk(VARIANT) {
    return E_NOTIMPL;
}

HRESULT CField::GetChunk(LONG, VARIANT* pvar) {
    return pvar == nullptr ? E_POINTER : E_NOTIMPL;
}

HRESULT CField::get_DataFormat(IUnknown** ppiDF) {
    return ppiDF == nullptr ? E_POINTER : E_NOTIMPL;
}

HRESULT CField::put_DataFormat(IUnknown*) {
    return E_NOTIMPL;
}

void* CField::FindInterface(REFIID iid) {
    if (IsEqualGUID(iid, IID_IDBField))
        return static_cast<IDBField*>(this);
    return ComObject::FindInterface(iid);
}
