#include "client/demo_startup.h"

#include "client/client_session.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "platform/com/code_page.h"
#include "session/vantrel_user.h"

#include <string>

void ShowStartupAndRole() {
    PrintSection("Start options and role");
    const auto found = MakeDemoDatabase("demo-startup", false, "demo");
    if (!found)
        return;
    const tools::DatabaseSetupResult& made = *found;
    // The session finds the demo database's vantrel.ini through the folder VTLETC names.
    const std::string options = "-office -DDEMO_OPTION='set by -D' " + DemoInstallationOption(made);
    PrintLine("start options: " + options);
    const CComPtr<CVANTRELUser> session = NewClientSession();
    session->SetStartOptions(options.c_str());
    session->SetName(platform::com::AnsiToWide(made.demo_user).c_str());
    const HRESULT result =
        LoginClientSession(*session, CComBSTR(std::string_view(made.demo_password)));
    if (result != 0) {
        PrintDemoFailure("the demo user's login failed with " + std::to_string(result));
        return;
    }
    for (const char* name :
         {"IsJobServer", "IsOffice", "IsReplicator", "isWebServer", "DEMO_OPTION"})
        PrintLine(std::string("  ") + name + "=" +
                  session->GetEnvironment().get(name).value_or("(unset)"));
    PrintLine("computer id: " + session->GetComputerID());
}
