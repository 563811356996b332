#include "support/record_double.h"

#include "platform/com/com_variant.h"
#include "support/folder_double.h"

#include <string_view>

namespace testsupport {

RecordDouble::RecordDouble(IVantrelFolder& folder, std::string fileType, std::string entityType)
    : m_folder(&folder), m_fileType(std::move(fileType)), m_entityType(std::move(entityType)) {}

HRESULT RecordDouble::get_FieldCount(LONG* count) {
    if (!m_fileType)
        return E_NOTIMPL;
    *count = 1;
    return S_OK;
}

HRESULT RecordDouble::GetValue(VARIANT, VARIANT* value) {
    if (!m_fileType)
        return E_NOTIMPL;
    const CComVariant text{std::string_view(*m_fileType)};
    return VariantCopy(value, &text);
}

HRESULT RecordDouble::get_Folder(IVantrelFolder** folder) {
    if (m_folder == nullptr)
        return E_NOTIMPL;
    *folder = m_folder;
    return S_OK;
}

HRESULT RecordDouble::get_EntityType(BSTR* pVal) {
    return m_fileType ? OutText(m_entityType, pVal) : E_NOTIMPL;
}

} // namespace testsupport
