// The login's connect on the session's default connection: the database credentials and the
// connect string from the ini file, the database connection itself, and through a database user
// the user's password check, data and account validity, and the checks of the system's objects.
#include "database/vantrel_connection.h"

#include "base/error_log.h"
#include "database/connection_base.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/os/debug_output.h"

#include <cstdio>

namespace {

// Message-box type of the login messages: exclamation icon, OK button.
constexpr LONG kExclamationBox = 0x30;
// Results of a login refused after the password check.
constexpr HRESULT kAccountExpired = static_cast<HRESULT>(0x50000002);
constexpr HRESULT kNoUserData = static_cast<HRESULT>(0x50000003);

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A property of the connection as 8-bit text; empty when it holds no text.
std::string PropertyText(_Connection* connection, const char16_t* name) {
    const CComVariant value = connection->GetProperties()->GetItem(CComVariant(name))->GetValue();
    return value.vt == VT_BSTR ? platform::com::BstrToAnsi(value.bstrVal) : std::string();
}

} // namespace

HRESULT CVantrelConnection::Connect(BSTR userId, BSTR password, int autoLogin) {
    if (m_session == nullptr || m_entry == nullptr)
        return E_FAIL;
    HRESULT result = E_FAIL;
    try {
        result = ConnectSteps(userId, password, autoLogin);
    } catch (const _com_error& e) {
        m_session->ReportComError(e, 2200);
        result = E_FAIL;
    } catch (...) {
        errplog(2101, "Connect failed");
        OutputDebugStringA("Unhandled Exception in CConnectionBase::Connect\n");
    }
    if (result != 0) {
        OutputDebugStringA("Connection NOT established\n");
        return result;
    }
    OutputDebugStringA("Connection established\n");
    try {
        const CComVariant catalog =
            m_connection->GetProperties()->GetItem(CComVariant(u"Current Catalog"))->GetValue();
        if (catalog.vt == VT_BSTR)
            m_entry->SetCurrentCatalog(platform::com::BstrToAnsi(catalog.bstrVal));
        std::string owner;
        m_entry->GetSchemaOwner(owner);
        m_entry->SetSchemaOwnerText(owner);
    } catch (...) {
        // The connection stands; the catalog and owner texts stay as they were.
    }
    return result;
}

HRESULT CVantrelConnection::ConnectSteps(BSTR userId, BSTR password, int autoLogin) {
    m_session->SetUserID(userId);
    const bool hasDBUser = m_entry->ReadDBUserFromIni(m_session) != 0;

    std::string user = platform::com::BstrToAnsi(userId);
    while (!user.empty() && IsBlankChar(user.back()))
        user.pop_back();
    if (user.empty()) {
        m_session->UIMessageBox(m_session->GetUtexText("GUI1407").c_str(),
                                m_session->GetUtexText("GUI1405").c_str(), kExclamationBox);
        return E_FAIL;
    }
    if (!m_entry->ReadConnectString(m_session)) {
        errplog(2039, "Der Connect-String in der Datei vantrel.ini ist ung\xFCltig. Eine Anmeldung "
                      "ist nicht m\xF6glich. Bitte wenden Sie sich an Ihren Systembetreuer.");
        return E_FAIL;
    }
    if (!ReadADODBParameter()) {
        OutputDebugStringA("ReadADODBParameter failed\n");
        return E_FAIL;
    }
    if (!hasDBUser) {
        // Without a database user the login's own user id and password open the database: the
        // server's login decides, and there is no user table check in this mode.
        return ConnectADO(userId, password) == 1 ? 0 : E_FAIL;
    }
    const CComBSTR dbUser(std::string_view(m_entry->GetDBUser()));
    const CComBSTR dbPassword(std::string_view(m_entry->GetDBPassword()));
    if (ConnectADO(dbUser, dbPassword) != 1) {
        char line[512];
        std::snprintf(line, sizeof line, "Failed to connect as User %s\n",
                      m_session->GetFullUserNameRef().c_str());
        OutputDebugStringA(line);
        return E_FAIL;
    }
    // Through the database user the user table decides: the password, the user's data and the
    // account's validity.
    const CComBSTR storedUserId(std::string_view(m_session->GetUserIDRef()));
    if (m_entry->CheckPassword(m_session, m_connection, storedUserId, password, autoLogin != 0) <
        0) {
        OutputDebugStringA("CheckPassword failed\n");
        const std::string message =
            m_session->GetUtexText("GUI1403") + "\n\r" + m_session->GetUtexText("GUI1404");
        const std::string title =
            m_session->GetUtexText("GUI1405") + " - " + m_session->GetProductInfo(0);
        m_session->UIMessageBox(message.c_str(), title.c_str(), kExclamationBox);
        return E_FAIL;
    }
    if (m_entry->SetUserDataFromDB(m_session, m_connection) != 0) {
        OutputDebugStringA("SetUserDataFromDB failed\n");
        return kNoUserData;
    }
    if (m_entry->CheckAccountValidity(m_session) != 0) {
        OutputDebugStringA("chkUserDataFromDB failed\n");
        return kAccountExpired;
    }
    std::string name = PropertyText(m_connection, u"Data Source Name") + ".";
    const int kind = m_entry->GetProviderKind();
    if (kind == CConnectionBase::kProviderSqlOleDb || kind == CConnectionBase::kProviderSqlNcli)
        name += platform::com::BstrToAnsi(m_connection->GetDefaultDatabase());
    else if (kind == CConnectionBase::kProviderOracle)
        name += m_entry->GetDBUser();
    m_entry->SetName(name);
    m_entry->SetServerVersion(PropertyText(m_connection, u"DBMS Version"));
    m_entry->CheckSystemObjects(m_session, m_connection);
    return 0;
}
