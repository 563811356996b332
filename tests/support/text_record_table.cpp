// A field table and one record in memory for the text record writers and readers.
#include "support/text_record_table.h"

#include <strings.h>

namespace testsupport {

TextRecordTable::TextRecordTable(std::vector<Field> fields)
    : m_fields(std::move(fields)), m_values(m_fields.size()), m_unreadable(m_fields.size(), false) {
}

int TextRecordTable::FieldCount() {
    return static_cast<int>(m_fields.size());
}

std::string TextRecordTable::FieldName(int n) {
    return n >= 0 && n < FieldCount() ? m_fields[n].name : "";
}

int TextRecordTable::FieldLen(int n) {
    return n >= 0 && n < FieldCount() ? m_fields[n].length : -1;
}

int TextRecordTable::FieldDec(int n) {
    return n >= 0 && n < FieldCount() ? m_fields[n].decimals : -1;
}

char TextRecordTable::FieldTypeLetter(int n) {
    return n >= 0 && n < FieldCount() ? m_fields[n].type : '\0';
}

int TextRecordTable::FieldNo(const char* name) {
    for (int n = 0; n < FieldCount(); ++n)
        if (name != nullptr && strcasecmp(m_fields[n].name.c_str(), name) == 0)
            return n;
    return -1;
}

std::optional<std::string> TextRecordTable::FieldValue(int n) {
    if (n < 0 || n >= FieldCount() || m_unreadable[n])
        return std::nullopt;
    std::string value = m_values[n].value_or("");
    if (static_cast<int>(value.size()) < m_fields[n].length)
        value.append(static_cast<std::size_t>(m_fields[n].length) - value.size(), ' ');
    return value;
}

int TextRecordTable::SetFieldValue(int n, const char* text) {
    if (n < 0 || n >= FieldCount() || text == nullptr)
        return -1;
    m_values[n] = text;
    return 0;
}

void TextRecordTable::ClearRecord() {
    for (auto& value : m_values)
        value.reset();
}

void TextRecordTable::Set(const std::string& name, const std::string& value) {
    SetFieldValue(FieldNo(name.c_str()), value.c_str());
}

std::string TextRecordTable::Get(const std::string& name) const {
    for (std::size_t n = 0; n < m_fields.size(); ++n)
        if (m_fields[n].name == name)
            return m_values[n].value_or("");
    return "";
}

void TextRecordTable::MakeUnreadable(const std::string& name) {
    const int n = FieldNo(name.c_str());
    if (n >= 0)
        m_unreadable[n] = true;
}

std::string TextRecordTable::Text() const {
    std::string text;
    for (std::size_t n = 0; n < m_fields.size(); ++n)
        if (m_values[n])
            text += (text.empty() ? "" : "|") + m_fields[n].name + "=" + *m_values[n];
    return text;
}

} // namespace testsupport
