#include "client/commands.h"

#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "platform/com/code_page.h"

#include <string>

int RunCall(const ClientOptions& options) {
    LoginCredentials credentials;
    ModuleSession session;
    if (const int status = LogIn(options, credentials, session); status != kExitDone)
        return status;
    credentials.password.reset();

    const std::string function =
        options.command == ClientCommand::kShell ? "___Shell" : options.function;
    // What the function shows or asks goes through the session's callback, as for the login.
    LONG result = 0;
    const HRESULT hr =
        session.user->CallFunction(FromUtf8(options.key.value_or("")), FromUtf8(function),
                                   FromUtf8(options.argument.value_or("")), CComBSTR(u""), &result);
    if (FAILED(hr))
        return FailCall(kExitOther, "the call of " + function + " failed", hr);
    CComBSTR errorlevel;
    session.user->GetEnv(CComBSTR(u"Errorlevel"), &errorlevel);
    PrintLine(platform::com::Utf8ToAnsi(function) + " -> " + std::to_string(result));
    PrintLine("Errorlevel=" + errorlevel.ToAnsi());
    return kExitDone;
}
