#include "configuration/config_record.h"

#include "configuration/configuration_texts.h"

int TypeTextToKind(std::string_view typeText) {
    if (typeText.empty())
        return 4;
    if (configuration::kComponentTypeLetters.find(typeText.front()) != std::string_view::npos)
        return 0;
    if (configuration::kAttributeTypeLetters.find(typeText.front()) != std::string_view::npos)
        return 1;
    return 4;
}

const char* KindToTypeText(int kind) {
    if (kind == 0)
        return "C";
    if (kind >= 1 && kind <= 3)
        return "A";
    return "Unknown";
}

std::vector<ADO_BINDING_ENTRY> CConfigRecord::GetADOBindingEntries() {
    return {{1, adDouble, &m_QELKEY, sizeof m_QELKEY, nullptr},
            {2, adInteger, &m_PROFILE, sizeof m_PROFILE, nullptr},
            {3, adVarChar, m_TYPE, sizeof m_TYPE, nullptr},
            {4, adVarChar, m_NAME, sizeof m_NAME, &m_NAMEStatus},
            {5, adVarChar, m_VALUE, sizeof m_VALUE, &m_VALUEStatus},
            {6, adDouble, &m_PARENT, sizeof m_PARENT, nullptr}};
}

std::string CConfigRecord::GetValue() const {
    return m_VALUEStatus == adFldNull ? std::string(configuration::kEmptyValue)
                                      : std::string(m_VALUE);
}
