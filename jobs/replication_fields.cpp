/*
 * Reads record fields as text and brings keys into one numeric form. RecordKeyText passes the
 * QELKEY text from RecordFieldText to KeyNumberText, which checks the characters, parses them as a
 * double and prints that again. A failure on the way, a caught exception included, ends as an
 * empty text, so callers test for empty alone.
 */
#include "jobs/replication_fields.h"

#include "interfaces/record_buffer_interface.h"
#include "platform/com/com_variant.h"

#include <charconv>
#include <cmath>

namespace jobs {

std::u16string RecordFieldText(IRecordBuffer* record, const char16_t* field) {
    if (record == nullptr)
        return std::u16string();
    try {
        CComVariant value;
        if (FAILED(record->GetValue(CComVariant(field), &value)) || value.vt == VT_NULL ||
            value.vt == VT_EMPTY || FAILED(value.ChangeType(VT_BSTR)) || value.bstrVal == nullptr)
            return std::u16string();
        return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
    } catch (...) {
        return std::u16string();
    }
}

std::u16string RecordKeyText(IRecordBuffer* record) {
    return KeyNumberText(RecordFieldText(record, u"QELKEY"));
}

std::u16string KeyNumberText(std::u16string_view text) {
    while (!text.empty() && text.front() <= u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    std::string number;
    bool digits = false;
    bool point = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else if (!(c == u'-' && i == 0)) {
            return std::u16string();
        }
        number += static_cast<char>(c);
    }
    // Needed because "-", "." and "-." pass the character check without being numbers.
    if (!digits)
        return std::u16string();
    double value = 0.0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc() ||
        !std::isfinite(value))
        return std::u16string();
    // Fixed notation writes no exponent, so the largest double takes 309 digits; the buffer has
    // room for that and a sign.
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return std::u16string();
    return std::u16string(buffer, written.ptr);
}

} // namespace jobs
