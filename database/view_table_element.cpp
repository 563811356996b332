#include "database/view_table_element.h"

int ViewTableElement::AddField(const std::u16string& baseField, const std::u16string& viewField) {
    m_fields[baseField] = viewField;
    return 0;
}

int ViewTableElement::GetViewField(const std::u16string& baseField,
                                   std::u16string& viewField) const {
    const auto found = m_fields.find(baseField);
    if (found == m_fields.end()) {
        viewField = baseField;
        return 1;
    }
    viewField = found->second;
    return 0;
}
