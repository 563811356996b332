// Date texts of the record statements: any date text to YYYYMMDD.
#include "base/variant_date.h"

#include "base/date_text.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant_time.h"
#include "platform/os/date_format.h"

#include <cstring>
#include <string>

namespace {

constexpr size_t kDateDigits = 8;
// Shorter texts are taken as no date at all.
constexpr size_t kShortestDateText = 6;

bool LeadingDigits(const std::string& text, size_t count) {
    if (text.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// The YYYYMMDD text of a date written in the user's locale; empty when it is none.
std::string DateOfLocaleText(const VARIANT& value) {
    CComVariant date;
    if (FAILED(date.ChangeType(VT_DATE, &value)))
        return std::string();
    SYSTEMTIME time = {};
    if (!VariantTimeToSystemTime(date.date, &time))
        return std::string();
    char digits[kDateDigits + 1] = {};
    if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, "yyyyMMdd", digits, sizeof digits) == 0)
        return std::string();
    return digits;
}

} // namespace

HRESULT FormatVariantDate(const VARIANT& value, CComBSTR& out) {
    try {
        CComVariant text;
        if (FAILED(text.ChangeType(VT_BSTR, &value)))
            throw static_cast<long>(E_FAIL);
        const std::string ansi = platform::com::BstrToAnsi(text.bstrVal);
        std::string digits;
        if (LeadingDigits(ansi, kDateDigits))
            digits = ansi.substr(0, kDateDigits);
        else if (ansi.size() >= kShortestDateText)
            digits = DateOfLocaleText(text);
        else {
            out.Empty();
            return S_OK;
        }
        if (digits.size() == kDateDigits && date_check(digits.c_str()) == 0) {
            out = CComBSTR(std::string_view(digits));
            return S_OK;
        }
    } catch (...) {
    }
    out.Empty();
    return E_FAIL;
}

char* VariantDate2JJJJMMDD(char* destination, const char* text, int terminate) {
    if (destination == nullptr || text == nullptr)
        return nullptr;
    CComBSTR date;
    if (FAILED(FormatVariantDate(CComVariant(std::string_view(text)), date)) ||
        date.Length() < kDateDigits)
        return nullptr;
    std::memcpy(destination, date.ToAnsi().data(), kDateDigits);
    if (terminate != 0)
        destination[kDateDigits] = '\0';
    return destination;
}
