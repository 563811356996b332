#include "client/commands.h"

#include "base/ini_file.h"
#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "platform/ado/connect_string.h"
#include "platform/com/code_page.h"
#include "platform/dbserver/personality.h"
#include "platform/dbserver/server_connection.h"

#include <filesystem>
#include <string>

namespace {

using Getter = HRESULT (IVantrelUser::*)(BSTR*);

std::string Text(IVantrelUser& user, Getter get) {
    CComBSTR value;
    (user.*get)(&value);
    return value.ToAnsi();
}

std::string Variable(IVantrelUser& user, const char16_t* name) {
    CComBSTR value;
    user.GetEnv(CComBSTR(name), &value);
    return value.ToAnsi();
}

// The database file the session opened: located as the data-access layer locates it, from the
// default connection's connect string in the installation folder's vantrel.ini (the folder the
// client works in); the connection's name when the file cannot be told.
std::string DatabaseFile(const std::string& connectionName) {
    try {
        IniFile ini("vantrel.ini", 1);
        const char* configured = ini.Get("CONNECT", "CONNECTSTRING");
        if (configured == nullptr)
            return connectionName;
        const platform::ado::ConnectString parts(configured);
        const auto value = [&parts](platform::ado::ConnectKey key) {
            const std::string* text = parts.Get(key);
            return text != nullptr ? *text : std::string();
        };
        platform::dbserver::ConnectRequest request;
        request.provider = value(platform::ado::ConnectKey::Provider);
        request.data_source = value(platform::ado::ConnectKey::DataSource);
        request.catalog = value(platform::ado::ConnectKey::InitialCatalog);
        const std::string file =
            platform::dbserver::PersonalityOf(request.provider).Locate(request).file;
        std::error_code error;
        return std::filesystem::is_regular_file(file, error)
                   ? platform::com::Utf8ToAnsi(std::filesystem::absolute(file, error).string())
                   : connectionName;
    } catch (...) {
        return connectionName;
    }
}

} // namespace

int RunLogin(const ClientOptions& options) {
    LoginCredentials credentials;
    ModuleSession session;
    if (const int status = LogIn(options, credentials, session); status != kExitDone)
        return status;
    credentials.password.reset();

    IVantrelUser& user = *session.user;
    CComBSTR version;
    session.application->get_Version(&version);
    PrintLine("user id:      " + Text(user, &IVantrelUser::get_UserID));
    PrintLine("full name:    " + Variable(user, u"FULL_USERNAME"));
    PrintLine("active group: " + Text(user, &IVantrelUser::get_ActiveGroup));
    PrintLine("groups:       " + Text(user, &IVantrelUser::get_AllGroups));
    PrintLine("database:     " + DatabaseFile(Variable(user, u"DATABASE")));
    PrintLine("version:      " + version.ToAnsi());
    const std::string oemModule = Variable(user, u"VANTREL_OEM_DLL_FileName");
    if (!oemModule.empty())
        PrintLine("OEM module: " + oemModule);
    const std::string change = Variable(user, u"CHANGE_PWD");
    if (!change.empty() && change != "0")
        PrintLine("the password must be changed (vantrel passwd)");
    return kExitDone;
}
