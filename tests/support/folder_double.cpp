#include "support/folder_double.h"

#include "platform/com/code_page.h"

namespace testsupport {

HRESULT OutText(const std::string& text, BSTR* out) {
    *out = platform::com::AnsiToBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

FolderDouble::FolderDouble(std::optional<std::string> name, std::string entityType,
                           bool withFileType)
    : m_name(std::move(name)), m_entityType(std::move(entityType)), m_withFileType(withFileType) {}

HRESULT FolderDouble::get_Name(BSTR* pVal) {
    return m_name ? OutText(*m_name, pVal) : E_NOTIMPL;
}

HRESULT FolderDouble::get_EntityType(BSTR* pVal) {
    return m_entityType ? OutText(*m_entityType, pVal) : E_NOTIMPL;
}

HRESULT FolderDouble::GetFieldNo(BSTR name, LONG* number) {
    if (!m_withFileType)
        return E_NOTIMPL;
    if (platform::com::BstrToAnsi(name) != "FILE_TYPE")
        return E_FAIL;
    *number = 0;
    return S_OK;
}

HRESULT FolderDouble::GetFieldLen(LONG field, LONG* length) {
    if (!m_withFileType)
        return E_NOTIMPL;
    if (field != 0)
        return E_FAIL;
    *length = 64;
    return S_OK;
}

} // namespace testsupport
