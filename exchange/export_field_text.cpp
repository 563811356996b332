// Field values as texts of the export's data documents.
#include "exchange/export_field_text.h"

#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant_time.h"

#include <locale.h>

#include <cstdio>

namespace {

constexpr LONG kAdoDate = 7;
constexpr LONG kAdoDBDate = 133;
constexpr LONG kAdoDBTimeStamp = 135;

// Gives the calling thread the C locale while it lives, so that the variant conversion writes
// numbers in their locale-neutral form.
class CLocaleScope {
public:
    CLocaleScope() {
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        m_previous =
            c_locale != static_cast<locale_t>(0) ? uselocale(c_locale) : static_cast<locale_t>(0);
    }
    ~CLocaleScope() {
        if (m_previous != static_cast<locale_t>(0))
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

std::string DateText(const VARIANT& value) {
    CComVariant date;
    if (FAILED(date.ChangeType(VT_DATE, &value)))
        return "";
    SYSTEMTIME parts{};
    if (!VariantTimeToSystemTime(date.date, &parts))
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(parts.wYear),
                  static_cast<unsigned>(parts.wMonth), static_cast<unsigned>(parts.wDay));
    return text;
}

} // namespace

std::string ExportFieldText(const VARIANT& value, LONG adoType) {
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return "";
    if (adoType == kAdoDate || adoType == kAdoDBDate || adoType == kAdoDBTimeStamp)
        return DateText(value);
    CComVariant text;
    {
        const CLocaleScope neutral;
        if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
            return "";
    }
    return platform::com::BstrToAnsi(text.bstrVal);
}
