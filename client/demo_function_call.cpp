/*
 * Calls functions by name on a logged-in session and prints what each returned. ShowFunctionCall
 * makes the demo database, logs in and ties one context to the session, and both calls go through
 * that same context. Without a database or a login it stops before any call.
 */
#include "client/demo_function_call.h"

#include "client/demo_session.h"
#include "client/terminal.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <string>

namespace {

void CallAndShow(CVANTRELUser& session, VTL_DB_WD& context, const char* name,
                 const char* argument) {
    // Errorlevel is read only after the dispatch has returned, so the printed line shows the state
    // after the call.
    const int result = session.DispatchFunction(&context, name, argument, nullptr);
    PrintLine(std::string(name) + "(\"" + (argument ? argument : "") + "\") gives " +
              std::to_string(result) + ", Errorlevel=" + session.GetEnvString("Errorlevel"));
}

} // namespace

void ShowFunctionCall() {
    PrintSection("Function call");
    const auto made = MakeDemoDatabase("demo-function-call", false, "demo");
    if (!made)
        return;
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    VTL_DB_WD context;
    context.setCU(session.p);
    PrintLine("the demo user's session calls functions by name:");
    CallAndShow(*session, context, "___ErrLog", "Function call from the demonstration");
    CallAndShow(*session, context, "NoSuchFunction", "anything");
}
