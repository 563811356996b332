// Field values as SQL literals of the record statements.
#include "database/sql_literal.h"

#include "base/number_text.h"
#include "base/text_scan.h"
#include "base/variant_date.h"
#include "database/connection_base.h"
#include "database/vantrel_connection.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace database {

namespace {

// Number texts are read through a work buffer of this size; longer ones count as overflow.
constexpr size_t kNumberWorkBuffer = 1024;
constexpr long kSingle = 4;
constexpr long kDouble = 5;

// Accepts the ASCII digits alone, so digits of other scripts cannot pass IsNumberText and reach a
// statement unquoted.
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Moves at past a run of digits; the number of digits passed.
size_t SkipDigits(const std::u16string& text, size_t& at) {
    const size_t start = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at - start;
}

} // namespace

ValueClass ClassOfAdoType(long type) {
    switch (type) {
    case kSingle:
    case kDouble:
    case 14:
    case 131:
    case 139:
        return ValueClass::kNumeric;
    case 7:
    case 133:
    case 135:
        return ValueClass::kDate;
    case 72:
        return ValueClass::kGuid;
    // A type code without a case above ends up as a quoted literal, so an unlisted type is never
    // written into the SQL as bare text.
    default:
        return ValueClass::kText;
    }
}

HRESULT ValueText(const VARIANT& value, std::u16string& text) {
    // Cleared before anything can fail: FieldValueText drops the result and relies on the text
    // being empty then.
    text.clear();
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return S_OK;
    CComVariant converted;
    const HRESULT hr = converted.ChangeType(VT_BSTR, &value);
    if (FAILED(hr))
        return hr;
    // The length comes from the BSTR itself, so a text with embedded null characters is taken
    // whole.
    if (converted.bstrVal != nullptr)
        text.assign(converted.bstrVal, SysStringLen(converted.bstrVal));
    return S_OK;
}

std::u16string FieldValueText(const VARIANT& value) {
    std::u16string text;
    ValueText(value, text);
    return text;
}

bool RenderNumber(const std::u16string& text, long type, long length, long scale,
                  std::u16string& out) {
    if (text.size() >= kNumberWorkBuffer)
        return false;
    const std::string number = platform::com::WideToAnsi(text);
    if (type == kSingle || type == kDouble) {
        const double value = locale_atof(number.c_str());
        char shortest[64];
        // to_chars writes a point in any locale, which SQL needs even where the user types a
        // comma: 0,10 read under a comma locale becomes 0.1. Infinity and NaN have no SQL form and
        // are refused below.
        const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
        if (!std::isfinite(value) || written.ec != std::errc())
            return false;
        out = platform::com::AnsiToWide(std::string_view(shortest, written.ptr - shortest));
        return true;
    }
    if (length < 0 || static_cast<size_t>(length) + 2 >= kNumberWorkBuffer)
        return false;
    // A negative number with a fraction needs two characters besides its digits: with length 5 and
    // scale 2, -123.45 takes 5 + 2 = 7. The buffer gets one more for the terminator.
    const int width = static_cast<int>(length) + 2;
    std::vector<char> field(static_cast<size_t>(width) + 1, '\0');
    if (dtofield(field.data(), number.c_str(), width, static_cast<int>(scale)) != 0)
        return false;
    trim(field.data(), field.data());
    out = platform::com::AnsiToWide(field.data());
    return true;
}

bool IsNumberText(const std::u16string& text) {
    size_t at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    size_t digits = SkipDigits(text, at);
    if (at < text.size() && text[at] == u'.') {
        ++at;
        digits += SkipDigits(text, at);
    }
    // Digits on either side of the point are enough, so 5. and .5 pass, while a lone point or sign
    // does not.
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        if (SkipDigits(text, at) == 0)
            return false;
    }
    // The whole text must be used up: a trailing blank, a second point or anything else after the
    // number makes it unfit to stand unquoted in a statement.
    return at == text.size();
}

bool OriginalNumber(const std::u16string& text, std::u16string& out) {
    std::u16string number = text;
    // Replacing one comma is enough for a decimal comma: 1,5 becomes 1.5. A text with both
    // separators, such as 1.234,5, turns into 1.234.5 and is refused by the check below.
    const size_t comma = number.find(u',');
    if (comma != std::u16string::npos)
        number[comma] = u'.';
    if (!IsNumberText(number))
        return false;
    out = number;
    return true;
}

bool CutToColumn(std::u16string& text, long type, long length) {
    constexpr long kChar = 129;
    constexpr long kVarChar = 200;
    if ((type != kChar && type != kVarChar) || length < 0 ||
        text.size() <= static_cast<size_t>(length))
        return false;
    text.resize(static_cast<size_t>(length));
    return true;
}

std::u16string TextLiteral(CVantrelConnection& connection, const std::u16string& text,
                           bool nullWord) {
    const CComBSTR plain(static_cast<UINT>(text.size()), text.data());
    // Quotes are doubled before the dialect converts line breaks; the other way round, quotes
    // belonging to an expression the dialect builds would be doubled too. O'Brien ends as
    // 'O''Brien'.
    CComBSTR literal = CConnectionBase::ReplaceSingleQuotes(plain);
    const bool expression = connection.ConvertLineBreaks(literal) != 0;
    std::u16string result(literal.m_str ? literal.m_str : u"", literal.Length());
    // The comparison is exact, so null in small letters is still written as a quoted text.
    if (expression || (nullWord && result == u"NULL"))
        return result;
    return u"'" + result + u"'";
}

HRESULT DateLiteral(CVantrelConnection& connection, const std::u16string& text,
                    std::u16string& out) {
    CComBSTR digits;
    const HRESULT hr = FormatVariantDate(CComVariant(text.c_str()), digits);
    if (FAILED(hr))
        return hr;
    if (digits.Length() == 0) {
        out = u"NULL";
        return S_OK;
    }
    // GetDateLiteral rewrites digits in place, from the plain date digits to the dialect's
    // literal. Its own error code is replaced by E_FAIL.
    if (FAILED(connection.GetDateLiteral(digits)))
        return E_FAIL;
    out.assign(digits.m_str, digits.Length());
    return S_OK;
}

} // namespace database
