#include "client/commands.h"

#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"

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
    PrintLine("database:     " + Variable(user, u"DATABASE"));
    PrintLine("version:      " + version.ToAnsi());
    const std::string oemModule = Variable(user, u"VANTREL_OEM_DLL_FileName");
    if (!oemModule.empty())
        PrintLine("OEM module: " + oemModule);
    const std::string change = Variable(user, u"CHANGE_PWD");
    if (!change.empty() && change != "0")
        PrintLine("the password must be changed (vantrel passwd)");
    return kExitDone;
}
