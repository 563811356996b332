#include "client/commands.h"

#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/session.h"

#include <string>

namespace {

// Whether the session knows no function of that name. The session answers such a call with the
// result a function may give as well, so the result alone does not tell; a call through the
// session's interface has no folder in its context, as the question here has none.
bool NoSuchFunction(IVantrelUser& user, const std::string& name) {
    CComPtr<ISession> session;
    if (FAILED(user.QueryInterface(IID_ISession, reinterpret_cast<void**>(&session))) ||
        session == nullptr)
        return false;
    return !session->FunctionExists(nullptr, name.c_str());
}

} // namespace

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
    const HRESULT hr = session.user->CallFunction(
        CComBSTR(std::string_view(options.key.value_or(""))), CComBSTR(std::string_view(function)),
        CComBSTR(std::string_view(options.argument.value_or(""))), CComBSTR(u""), &result);
    if (FAILED(hr))
        return FailCall(kExitOther, "the call of " + function + " failed", hr);
    if (result == CPublicFuncList::kUnknownName && NoSuchFunction(*session.user, function))
        return Fail(kExitNoFunction, "no function " + function);
    CComBSTR errorlevel;
    session.user->GetEnv(CComBSTR(u"Errorlevel"), &errorlevel);
    PrintLine(function + " -> " + std::to_string(result));
    PrintLine("Errorlevel=" + errorlevel.ToAnsi());
    return kExitDone;
}
