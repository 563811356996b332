/*
 * Keeps two maps per base field: the view field added last, and all of them without repeats.
 */
#include "database/view_table_element.h"

#include <algorithm>

int ViewTableElement::AddField(const std::u16string& baseField, const std::u16string& viewField) {
    // Adding ID as A, then B, then A leaves A for GetViewField, but A and B for ViewFields.
    m_fields[baseField] = viewField;
    std::vector<std::u16string>& shown = m_allFields[baseField];
    if (std::find(shown.begin(), shown.end(), viewField) == shown.end())
        shown.push_back(viewField);
    return 0;
}

std::vector<std::u16string> ViewTableElement::ViewFields(const std::u16string& baseField) const {
    // A lookup with find adds no empty entry for an unknown field.
    const auto found = m_allFields.find(baseField);
    return found != m_allFields.end() ? found->second : std::vector<std::u16string>{};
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
