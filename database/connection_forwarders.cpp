// The members of a connection handle that hand their work to the handle's entry.
#include "database/vantrel_connection.h"

#include "database/connection_base.h"

int CVantrelConnection::ObjectExists(const std::string& name, int kind) {
    if (m_entry == nullptr)
        return 0;
    ReconnectIfClosed();
    return m_entry->ObjectExists(m_session, m_connection, name, kind);
}

int CVantrelConnection::MapNativeError(int nativeError) {
    if (m_entry == nullptr)
        return E_FAIL;
    return m_entry->MapNativeError(nativeError);
}

void CVantrelConnection::GetSchemaOwner(std::string& owner) {
    if (m_entry)
        m_entry->GetSchemaOwner(owner);
}

int CVantrelConnection::QELKEYObjectsExist() const {
    return m_entry ? m_entry->GetKeyObjectsFlag() : 0;
}

HRESULT CVantrelConnection::ExecuteStoredProc(BSTR callText, CComBSTR& result) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->ExecuteStoredProc(this, callText, result);
}

HRESULT CVantrelConnection::ExecuteStoredProcDirect(BSTR callText, CComBSTR& result) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->CConnectionBase::ExecuteStoredProc(this, callText, result);
}

HRESULT CVantrelConnection::ExecRecursiveCheckProc(BSTR callText, CComBSTR& result) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->ExecRecursiveCheckProc(this, callText, result);
}

CComBSTR CVantrelConnection::GetConnectString() const {
    return m_entry ? m_entry->GetConnectString() : CComBSTR();
}

std::string CVantrelConnection::GetDBUser() const {
    return m_entry ? m_entry->GetDBUser() : std::string();
}

std::string CVantrelConnection::GetDBPassword() const {
    return m_entry ? m_entry->GetDBPassword() : std::string();
}
