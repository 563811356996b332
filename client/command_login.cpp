/*
 * Logs in and prints a short report on the session: user, groups, database and module version,
 * then two lines that appear when they apply. The values come from the session's user object,
 * through its getters or its environment variables, and from the application object for the
 * version. Once the login has succeeded, the command ends with the done status.
 */
#include "client/commands.h"

#include "client/exit_status.h"
#include "client/ini_database_file.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "platform/os/disk_path.h"

#include <filesystem>
#include <string>

namespace {

using Getter = HRESULT (IVantrelUser::*)(BSTR*);

// Takes the getter as a member pointer, so one helper serves the user id and both group lines. A
// failed getter does not stop the report.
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

// The database file the session opened: the one the installation folder's vantrel.ini names
// (the folder the client works in), when it exists; the connection's name when the file cannot be
// told.
std::string DatabaseFile(const std::string& connectionName) {
    const std::string file = IniDatabaseFile();
    std::error_code error;
    // The error_code overload does not throw: a missing or unreadable path counts as no file, and
    // the connection's name is shown. DiskPath serves the check alone; the name is printed as the
    // ini file gives it.
    return !file.empty() &&
                   std::filesystem::is_regular_file(platform::os::DiskPath(file.c_str()), error)
               ? file
               : connectionName;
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
    // Empty and "0" both mean that no change is due; another value, such as "1", prints the hint
    // but leaves the status alone.
    const std::string change = Variable(user, u"CHANGE_PWD");
    if (!change.empty() && change != "0")
        PrintLine("the password must be changed (vantrel passwd)");
    return kExitDone;
}
