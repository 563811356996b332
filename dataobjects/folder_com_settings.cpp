// The folder's names and settings for the client: database view name, title, the session's
// configuration components, and the internal configuration it does not offer.
#include "dataobjects/vantrel_folder.h"

#include "interfaces/session.h"

HRESULT CVantrelFolder::get_DBTableName(BSTR* pVal) {
    // The table name a client asks for is the view the folder reads.
    IVantrelFolder* self = this;
    return self->get_DBViewName(pVal);
}

HRESULT CVantrelFolder::get_DBViewName(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    return m_viewName.CopyTo(pVal);
}

HRESULT CVantrelFolder::get_Title(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    return m_title.CopyTo(pVal);
}

HRESULT CVantrelFolder::get_Configuration(IInternalConfiguration** pVal) {
    if (pVal != nullptr)
        *pVal = nullptr;
    return E_NOTIMPL;
}

HRESULT CVantrelFolder::GetConfiguration(CONFIGTYPE Type, IConfigurationComponent** ppComponent) {
    if (m_session == nullptr)
        return E_FAIL;
    return m_session->GetConfiguration(Type, ppComponent);
}
