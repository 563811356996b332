// The login: the start-up environment is built first; the default connection
// "QELDefaultConnection" is made, added to the session's connection list and connected with the
// login name and password (its result becomes the login's code); the application role is decided
// from the start options; then the session's configuration is bound to the configuration table on
// that connection's connect string and loaded for the user's profile, the menu-command table
// is made with its accelerator file, and the object model that dispatches functions is made.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "configuration/configuration.h"
#include "database/connection_factory.h"
#include "database/db_trace.h"
#include "platform/com/code_page.h"
#include "session/application_role.h"
#include "session/product_identity.h"
#include "session/user_profile_name.h"
#include "types/menu_commands.h"
#include "types/object_model.h"

namespace {

constexpr HRESULT kNoConnectionInformation = static_cast<HRESULT>(0x50000001);
constexpr HRESULT kAccountExpired = static_cast<HRESULT>(0x50000002);
constexpr HRESULT kLoginRefused = static_cast<HRESULT>(0x50000003);
constexpr HRESULT kNoConfiguration = static_cast<HRESULT>(0x50000004);
constexpr HRESULT kNoProfileName = static_cast<HRESULT>(0x50000005);
// The product text of the product name.
constexpr int kProductName = 1;
// The bit of the database trace mask that traces the login's steps.
constexpr int kTraceLogin = 0x8000;
constexpr int kConfigurationFailure = 2000;

void TraceLogin(CVANTRELUser& session, const char* text) {
    if (session.GetDBTraceFlags() & kTraceLogin)
        DBTrace(text);
}

// Binds the configuration to the table on the default connection's connect string and reads the
// user's profile, creating it on the first login: 0, 0x50000004 or 0x50000005. The connect
// string carries the database credentials; it goes to the configuration only, never to a log.
HRESULT LoadConfiguration(CVANTRELUser& session, Configuration& configuration,
                          const CComBSTR& connectString) {
    const std::string profile = session::UserProfileName(session.GetEnvironment());
    if (profile.empty())
        return kNoProfileName;
    const std::string title = CProductIdentity::GetInstance()->GetFullTitle();
    if (!configuration.Init(connectString, CComBSTR(u"CONFIGURATION2"), -1, false)) {
        errplog(kConfigurationFailure,
                "Fatal Error: initializing %s 2000 Configuration not successfull\n"
                "\t\t\tcheck:\tTable 'CONFIGURATION2' not empty\n"
                "\t\t\t      \tTable 'QELKEY' not empty\n"
                "\t\t\t      \tSQL-Procedure 'qel_generate_qelkey' exists\n"
                "\t\t\t      \tSQL-Procedure 'qel_get_qelkey_for_cfg' exists",
                title.c_str());
        session.InfoMessageF("Fatal Error: initializing %s 2000 Configuration not successfull\n"
                             "check:\tTable 'CONFIGURATION2' not empty\n"
                             "      \tTable 'QELKEY' not empty\n"
                             "      \tSQL-Procedure 'qel_generate_qelkey' exists\n"
                             "      \tSQL-Procedure 'qel_get_qelkey_for_cfg' exists",
                             title.c_str());
        return kNoConfiguration;
    }
    TraceLogin(session, "Finished initializing Configuration");
    TraceLogin(session, "Start reading from Database");
    if (!configuration.Load(profile, true)) {
        errplog(kConfigurationFailure,
                "Fatal Error: reading %s 2000 Configuration (Profil:%s) not successfull",
                title.c_str(), profile.c_str());
        session.InfoMessageF("Fatal Error: reading %s 2000 Configuration not successfull",
                             title.c_str());
        return kNoConfiguration;
    }
    TraceLogin(session, "Finished reading from Database");
    return 0;
}

} // namespace

void CVANTRELUser::SetName(const char16_t* name) {
    m_loginName = name ? name : u"";
}

HRESULT CVANTRELUser::Login(BSTR password) {
    if (m_loggedIn)
        return 0;
    InitStartupEnvironment();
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
    // The role is decided before the session number is drawn: web sessions are numbered apart.
    m_applicationRole->Init(m_startOptions.GetCommandLine());
    m_loggedIn = true;
    DrawSessionNumber();
    LoadGroups();

    if (!m_configuration)
        m_configuration = std::make_unique<Configuration>();
    const HRESULT loaded = LoadConfiguration(
        *this, *m_configuration, m_defaultConnection->GetADOConnection()->GetConnectionString());
    if (loaded != 0)
        return loaded;

    const std::string commandTable = GetComputerID() + GetEnvString("VANTREL_PROCESS_ID");
    m_menuCommands = std::make_unique<CMenuCommands>(this, commandTable.c_str());
    m_menuCommands->ReadAcceleratorFile(m_environment.expand("$ACCEL_FILE").c_str());
    // The object model registers itself with the session.
    if (m_objectModel == nullptr)
        new CObjectModel(this);
    return 0;
}
