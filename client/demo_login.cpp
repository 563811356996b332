/*
 * Logs the demo user in twice on one new database, first with a wrong password and then with the
 * right one, and prints both result codes. LogIn prepares a session and performs the login for
 * either case. Only when the second login returns zero are the user variables and the server's
 * details read from the session.
 */
#include "client/demo_login.h"

#include "client/client_session.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "platform/com/code_page.h"
#include "session/vantrel_user.h"

#include <cstdio>
#include <string>

namespace {

// The login of the demo user with the password in a new session on the database's ini file
// (named by its folder in the start options): its result code.
HRESULT LogIn(CVANTRELUser& session, const tools::DatabaseSetupResult& made,
              const std::string& password) {
    // The installation and the user name are set on the session before the login, which is itself
    // given only the session and the password.
    session.SetStartOptions(DemoInstallationOption(made).c_str());
    session.SetName(platform::com::AnsiToWide(made.demo_user).c_str());
    return LoginClientSession(session, CComBSTR(std::string_view(password)));
}

std::string Code(HRESULT code) {
    char text[16];
    // The cast matches the unsigned argument that %X expects. The text is always ten characters,
    // such as 0x80004005 for E_FAIL, so it fits the buffer with its terminator.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

} // namespace

void ShowLogin() {
    PrintSection("Login");
    const auto found = MakeDemoDatabase("demo-login", false, "demo");
    if (!found)
        return;
    const tools::DatabaseSetupResult& made = *found;
    PrintLine("demo database " + platform::com::Utf8ToAnsi(made.database_file) +
              " with the demo user " + made.demo_user);
    {
        // The refused login has a session of its own, and the block drops it before the next
        // attempt starts on a new one.
        const CComPtr<CVANTRELUser> session = NewClientSession();
        PrintLine("a wrong password gives " + Code(LogIn(*session, made, "not the password")));
    }
    const CComPtr<CVANTRELUser> session = NewClientSession();
    const HRESULT result = LogIn(*session, made, made.demo_password);
    PrintLine("the demo user's password gives " + Code(result));
    // Any code other than S_OK ends the part, even a success code such as S_FALSE.
    if (result != 0)
        return;
    for (const char* name : {"USERID", "FULL_USERNAME", "ACTIVE_GROUP", "ADDITIONAL_GROUPS",
                             "ALL_GROUPS", "CHANGE_PWD", "VALID_UNTIL_USER", "VALID_UNTIL_GROUP"})
        PrintLine(std::string("  ") + name + "=" +
                  session->GetEnvironment().get(name).value_or("(unset)"));
    CDatabaseAccessItem& access = session->GetDatabaseAccessItem();
    PrintLine("server " + access.GetServerName() + ", database " + access.GetDatabaseName() +
              ", server version " + access.GetConnectionById(0)->GetServerVersion());
}
