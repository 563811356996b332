#include "configuration/config_recordset.h"

#include "configuration/profile_layers.h"

#include <string>

namespace {

std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

CConfigRecordset::CConfigRecordset(BSTR connectionString, BSTR table)
    : CADORecordset<CConfigRecord>(connectionString, table), m_table(table) {}

void CConfigRecordset::BuildSelect(const CProfileLayers& layers, bool withMetaProfiles) {
    std::u16string text = u"SELECT * FROM ";
    text.append(m_table.m_str ? m_table.m_str : u"", m_table.Length());
    bool first = true;
    for (const int profile : layers.GetProfiles()) {
        if (first)
            text += withMetaProfiles ? u" WHERE PROFILE = 0 OR PROFILE = 1 OR" : u" WHERE";
        else
            text += u" OR";
        first = false;
        text += u" PROFILE = " + Wide(std::to_string(profile));
    }
    text += u" ORDER BY QELKEY ASC";
    m_source = CComBSTR(static_cast<UINT>(text.size()), text.c_str());
    Open();
}
