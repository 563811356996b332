// The login: the start-up environment is built first; the default connection
// "QELDefaultConnection" is made, added to the session's connection list and connected with the
// login name and password (or without a password check for an automatic login); denied client
// kinds are refused. Then the session gets its groups, its configuration loaded for the user's
// profile, its menu-command table, object model, log-event filter, journal starting point,
// product texts, interval-task and reader settings, data-sync task and performance mask; the
// user's own calls, root views and environments follow, and the login event is written last.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "base/ini_file.h"
#include "base/number_text.h"
#include "base/product_identity.h"
#include "base/text_scan.h"
#include "configuration/configuration.h"
#include "database/connection_factory.h"
#include "dataobjects/read_rec_settings.h"
#include "platform/com/bstr.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "session/application_role.h"
#include "session/automatic_login.h"
#include "session/login_settings.h"
#include "session/user_administration_argument.h"
#include "session/user_profile_name.h"
#include "types/menu_commands.h"
#include "types/object_model.h"

#include <cstdint>

namespace {

constexpr HRESULT kNoConnectionInformation = static_cast<HRESULT>(0x50000001);
constexpr HRESULT kAccountExpired = static_cast<HRESULT>(0x50000002);
constexpr HRESULT kLoginRefused = static_cast<HRESULT>(0x50000003);
constexpr HRESULT kNoConfiguration = static_cast<HRESULT>(0x50000004);
constexpr HRESULT kNoProfileName = static_cast<HRESULT>(0x50000005);
// The product texts: the headline, the version text, the name and the interface version.
constexpr int kHeadline = 0;
constexpr int kProductName = 1;
constexpr int kVersionText = 2;
constexpr int kInterfaceVersion = 7;
// The bit of the database trace mask that traces the login's steps.
constexpr int kTraceLogin = 0x8000;
constexpr int kConfigurationFailure = 2000;
constexpr int kClientKindDenied = 2047;
// The client kinds of the deny masks.
constexpr std::uint32_t kWindowsClient = 1;
constexpr std::uint32_t kWebClient = 2;

void TraceLogin(CVANTRELUser& session, const char* text) {
    if (session.GetDBTraceFlags() & kTraceLogin)
        DBTraceText(text);
}

// The deny mask of the user's data: DENY_LOGIN_USER when it is not blank (then it alone counts),
// else DENY_LOGIN_GROUP when that is not blank, else none. A number beyond 32 bits names no mask:
// its low bits would let in a client kind the mask may keep out, so it denies every kind.
std::uint32_t DenyMask(const CVANTRELUser& session) {
    for (const char* name : {"DENY_LOGIN_USER", "DENY_LOGIN_GROUP"}) {
        const std::string value = session.GetEnvString(name);
        std::uint32_t mask = 0;
        if (!empty(value.c_str()))
            return word32_from_text(value.c_str(), mask) ? mask : ~std::uint32_t{0};
    }
    return 0;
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
    // The configuration's writes wait for another program's lock as the session's commands do.
    if (IniFile* ini = session.GetIniFile())
        if (const char* timeout = ini->Get("CONNECT", "COMMANDTIMEOUT"))
            if (const int seconds = bounded_atoi(timeout); seconds > 0)
                configuration.SetCommandTimeout(seconds);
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

// The interval-task list's settings, written back as the list keeps them, and the process-wide
// values of the selection readers (the last login's values hold for every session).
void ApplyTaskAndReaderSettings(CVANTRELUser& session) {
    QELENV& environment = session.GetEnvironment();
    CIntervalTaskList& tasks = session.GetIntervalTaskList();
    tasks.SetTrace(session::NumberSetting(environment, "INTERVALTASK_TRACE", 0) != 0);
    environment.putLong("INTERVALTASK_TRACE", tasks.IsLogging() ? 1 : 0);
    tasks.SetPrioTaskExecTime(session::NumberSetting(environment, "PRIOTASK_EXECTIME", 1500));
    environment.putLong("PRIOTASK_EXECTIME", tasks.GetPrioTaskExecTime());
    tasks.SetMaxNotificationsCount(
        session::NumberSetting(environment, "MAX_NOTIFICATIONS_COUNT", 500));
    environment.putLong("MAX_NOTIFICATIONS_COUNT", tasks.GetMaxNotificationsCount());
    // The look-ahead of the readers is their constant dataobjects::kSelectionLookAhead.
    dataobjects::SetSelectionReadSettings(
        session::NumberSetting(environment, "SELECTION_READ_TIMEOUT", 100000),
        session::NumberSetting(environment, "SELECTION_READ_BLOCKSIZE", 2000),
        session::NumberSetting(environment, "SELECTION_READ_THREADSLEEP", 0));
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
    TraceLogin(*this, "Start Login ");

    const HRESULT admitted = ConnectAndAdmit(password);
    if (admitted == 0) {
        m_loggedIn = true;
        // The role is decided before the session number is drawn: web sessions are numbered apart.
        DrawSessionNumber();
    }
    TraceLogin(*this, "Finished Login ");
    if (admitted != 0)
        return admitted;

    const HRESULT built = BuildSession();
    if (built != 0)
        return built;

    // From here on the session counts as logged in for good: its end writes the logout row.
    m_loginCompleted = true;
    // The login stands whatever becomes of its log row; a refused row is in the error log.
    (void)WriteLog(nullptr, CLogEventFilter::kLogin,
                   platform::com::WideToAnsi(m_loginName).c_str());
    m_restart = false;
    m_autoLoginToken = false;
    return 0;
}

HRESULT CVANTRELUser::ConnectAndAdmit(BSTR password) {
    const std::string loginName = platform::com::WideToAnsi(m_loginName);
    bool automatic = m_autoLoginToken;
    if (session::IsAutoLoginMarker(password, SysStringLen(password))) {
        // The marker is no password: it opens a session only for a restarted client or for the
        // account the process runs as, when the ini enables that.
        automatic = m_restart ||
                    session::IsAutomaticLoginEnabled(m_iniFile.get(), m_environment, loginName);
        if (!automatic)
            return kLoginRefused;
    }
    const CComBSTR name(static_cast<UINT>(m_loginName.size()), m_loginName.c_str());
    const HRESULT connected = m_defaultConnection->Connect(name, password, automatic ? 1 : 0);
    if (connected != 0)
        return connected == kAccountExpired ? kAccountExpired : kLoginRefused;

    CConnectionList& list = GetConnectionHandles();
    list.SetDatabaseName(m_defaultConnection->GetDatabaseName());
    list.SetServerName(m_defaultConnection->GetServerName());
    m_databaseAccessItem.SetIniFile(GetIniFile());
    m_applicationRole->Init(m_startOptions.GetCommandLine());

    const bool web = m_applicationRole->IsWebServer();
    if (DenyMask(*this) & (web ? kWebClient : kWindowsClient)) {
        errplog(kClientKindDenied, "LoginError: Account \"%s\" is no valid %s - Client - Login",
                GetEnvString("USERID").c_str(), web ? "Web" : "Windows");
        return kLoginRefused;
    }
    return 0;
}

HRESULT CVANTRELUser::BuildSession() {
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
    m_logEventFilter.Load(*this);
    m_replicationInfo->ExportLocationKey();

    // Data sync starts at the journal's newest entry: earlier changes are in what the session
    // reads from now on.
    m_defaultConnection->DBDataSyncGetLastID();
    m_environment.put(("VANTREL_Headline_0=" + GetProductInfo(kHeadline)).c_str());
    m_environment.put(("VANTREL_Headline_2=" + GetProductInfo(kVersionText)).c_str());
    m_environment.put(("VANTREL_Headline_7=" + GetProductInfo(kInterfaceVersion)).c_str());
    m_environment.put(("DATABASE=" + m_defaultConnection->GetConnectionName()).c_str());
    ApplyTaskAndReaderSettings(*this);
    SetupDBDataSyncTask();
    m_performanceManager.SetMask(
        static_cast<DWORD>(session::NumberSetting(m_environment, "_PERF_MASK_", 0)));

    // The user's own calls, root views and environments must not stop the login.
    try {
        VTL_DB_WD context;
        context.setCU(this);
        DispatchFunction(&context, "___ForRela",
                         session::UserAdministrationForRelaArgument(
                             m_userID, "USER_PERSON_QELKEY=#PERSON_QELKEY")
                             .c_str(),
                         "");
        DispatchFunction(&context, "___ForRela",
                         session::UserAdministrationForRela(m_userID, "OnLogin").c_str(), "");
        SetWebRootView();
        SetWinRootView();
        LoadUserAdministrationEnvironment(GetEnvString("ENVIRONMENT_USER").c_str());
        LoadUserAdministrationEnvironment(GetEnvString("ENVIRONMENT_GROUP").c_str());
    } catch (...) {
        // Whatever the user's data does, the session stays usable.
    }
    return 0;
}
