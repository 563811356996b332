#include "client/demo_function_call.h"

#include "client/client_session.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <filesystem>
#include <string>

namespace {

void CallAndShow(CVANTRELUser& session, VTL_DB_WD& context, const char* name,
                 const char* argument) {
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
    const CComPtr<CVANTRELUser> session = NewClientSession();
    const std::string folder = std::filesystem::path(made->ini_file).parent_path().string();
    session->SetStartOptions(("-DVTLETC='" + folder + "'").c_str());
    session->SetName(platform::com::AnsiToWide(made->demo_user).c_str());
    if (session->Login(CComBSTR(std::string_view(made->demo_password))) != S_OK) {
        PrintLine("the demo user cannot log in");
        return;
    }
    VTL_DB_WD context;
    context.setCU(session.p);
    PrintLine("the demo user's session calls functions by name:");
    CallAndShow(*session, context, "___ErrLog", "Function call from the demonstration");
    CallAndShow(*session, context, "NoSuchFunction", "anything");
}
