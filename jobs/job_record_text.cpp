// Texts of the job server's records.
#include "jobs/job_record_text.h"

#include "interfaces/record_buffer_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "script/substitute_complete.h"

namespace jobs {

// Carries texts out of and into records by way of BSTR and VARIANT, and fills dictionary formats
// without handing them to printf. Reading a field keeps two cases apart that callers treat
// differently: no value at all, and a null or empty value read as "". The two substitutions leave
// the caller's result untouched when they fail.
std::optional<std::string> FieldText(IRecordBuffer* record, const char* field) {
    if (record == nullptr)
        return std::nullopt;
    CComVariant value;
    if (FAILED(record->GetValue(CComVariant(std::string_view(field)), &value)))
        return std::nullopt;
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return std::string();
    if (FAILED(value.ChangeType(VT_BSTR)))
        return std::nullopt;
    return platform::com::BstrToAnsi(value.bstrVal);
}

HRESULT SubstituteText(IRecordBuffer* record, const std::string& text, std::string& result) {
    if (record == nullptr)
        return E_POINTER;
    CComBSTR in(std::string_view{text});
    CComBSTR out;
    const HRESULT hr = record->Substitute(in, &out);
    if (FAILED(hr))
        return hr;
    result = out.ToAnsi();
    return S_OK;
}

HRESULT SubstituteTextComplete(IRecordBuffer* record, const std::string& text,
                               std::string& result) {
    CComBSTR in(std::string_view{text});
    CComBSTR out;
    const HRESULT hr = SubstituteCompleteRec(record, in, &out);
    if (FAILED(hr))
        return hr;
    result = out.ToAnsi();
    return S_OK;
}

std::string FormatTextAndNumber(const std::string& format, const std::string& text, int number) {
    std::string result;
    // The state of the scan: 0 before "%s", 1 after it, 2 after "%d", -1 for a format that does
    // not fit. "Job %s: %d" with "A" and 5 ends at 2 and gives "Job A: 5"; "%d %s" stops at once
    // and gives "A: 5".
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            result += format[i];
            continue;
        }
        // A "%" at the very end reads as '\0' and so counts as a format that does not fit.
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        ++i;
        if (next == '%') {
            result += '%';
        } else if (next == 's' && conversions == 0) {
            result += text;
            ++conversions;
        } else if (next == 'd' && conversions == 1) {
            result += std::to_string(number);
            ++conversions;
        } else {
            conversions = -1;
            break;
        }
    }
    if (conversions != 2)
        return text + ": " + std::to_string(number);
    return result;
}

} // namespace jobs
