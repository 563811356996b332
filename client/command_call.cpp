#include "client/commands.h"

#include "base/trimmed_text.h"
#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <string>

namespace {

// The call's context as the session makes it for the key: the element's record when the key
// names one. The session is asked through its own interface.
struct CallContext {
    CComPtr<ISession> session;
    VTL_DB_WD context;
    ElementLookup element = ElementLookup::None;
};

void LookUpCallContext(IVantrelUser& user, const std::string& key, CallContext& call) {
    if (FAILED(user.QueryInterface(IID_ISession, reinterpret_cast<void**>(&call.session))) ||
        call.session == nullptr)
        return;
    call.context.setCU(call.session);
    call.element = call.session->LookUpElement(&call.context, key.c_str());
}

// Whether the session knows no function of that name in the call's context. The session answers
// such a call with the result a function may give as well, so the result alone does not tell.
bool NoSuchFunction(CallContext& call, const std::string& name) {
    return call.session != nullptr && !call.session->FunctionExists(&call.context, name.c_str());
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
    const std::string key = options.key.value_or("");
    CallContext call;
    LookUpCallContext(*session.user, key, call);
    // The call is made all the same without an element, as the session makes it; but not when
    // the element's read failed: it may be there.
    if (!base::TrimmedText(key).empty() && call.element == ElementLookup::ReadFailed)
        return Fail(kExitOther, "the read of the element with the key " + key + " failed");
    if (!base::TrimmedText(key).empty() && call.element != ElementLookup::Found)
        Fail(kExitDone, "no element has the key " + key);
    // What the function shows or asks goes through the session's callback, as for the login.
    LONG result = 0;
    const HRESULT hr = session.user->CallFunction(
        CComBSTR(std::string_view(key)), CComBSTR(std::string_view(function)),
        CComBSTR(std::string_view(options.argument.value_or(""))), CComBSTR(u""), &result);
    if (FAILED(hr))
        return FailCall(kExitOther, "the call of " + function + " failed", hr);
    if (result == CPublicFuncList::kUnknownName && NoSuchFunction(call, function))
        return Fail(kExitNoFunction, "no function " + function);
    session.callback->EndCall(function);
    CComBSTR errorlevel;
    session.user->GetEnv(CComBSTR(u"Errorlevel"), &errorlevel);
    PrintLine(function + " -> " + std::to_string(result));
    PrintLine("Errorlevel=" + errorlevel.ToAnsi());
    return kExitDone;
}
