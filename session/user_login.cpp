// The connection part of the login: the default connection "QELDefaultConnection" is made, added
// to the session's connection list and connected with the login name and password; its result
// becomes the login's code.
#include "session/vantrel_user.h"

#include "database/connection_factory.h"
#include "platform/com/code_page.h"

namespace {

constexpr HRESULT kNoConnectionInformation = static_cast<HRESULT>(0x50000001);
constexpr HRESULT kAccountExpired = static_cast<HRESULT>(0x50000002);
constexpr HRESULT kLoginRefused = static_cast<HRESULT>(0x50000003);
// The product text of the product name.
constexpr int kProductName = 1;

} // namespace

void CVANTRELUser::SetLoginName(const char16_t* name) {
    m_loginName = name ? name : u"";
}

HRESULT CVANTRELUser::Login(BSTR password) {
    std::unique_ptr<CConnectionBase> entry =
        CConnectionFactory::GetInstance().CreateConnection(this, database::kDefaultConnectionName);
    if (!entry) {
        std::string text = GetUtexText("GUI1458");
        if (text == "GUI1458")
            text =
                GetProductInfo(kProductName) + " konnte keine Verbindungsinformationen ermitteln.";
        InfoMessageF("%s", text.c_str());
        return kNoConnectionInformation;
    }
    CConnectionList& list = GetConnectionHandles();
    if (!list.AddConnection(std::move(entry), database::kDefaultConnectionName))
        return kLoginRefused;
    m_defaultConnection =
        std::make_unique<CVantrelConnection>(this, database::kDefaultConnectionName, 0);

    const CComBSTR loginName(static_cast<UINT>(m_loginName.size()), m_loginName.c_str());
    const HRESULT connected =
        m_defaultConnection->Connect(loginName, password, m_autoLoginToken ? 1 : 0);
    if (connected != 0)
        return connected == kAccountExpired ? kAccountExpired : kLoginRefused;

    list.SetDatabaseName(m_defaultConnection->GetDatabaseName());
    list.SetServerName(m_defaultConnection->GetServerName());
    m_databaseAccessItem.SetIniFile(GetIniFile());
    return 0;
}
