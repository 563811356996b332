/*
 * Logs the demo user in, asks the session object for IVantrelUser and makes the calls on display
 * through that interface, printing each answer. The return codes of SetEnv and DbDatasync are
 * printed; those of the calls that fill a variable are not looked at.
 */
#include "client/demo_session_interface.h"

#include "client/demo_session.h"
#include "client/terminal.h"
#include "platform/com/code_page.h"
#include "session/vantrel_user.h"

#include <cstdio>
#include <string>

namespace {

// The cast gives %X the unsigned value it expects; the prefix, eight digits and the end mark need
// 11 of the 16 bytes.
std::string Code(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

std::string Text(BSTR text) {
    return platform::com::BstrToAnsi(text);
}

CComBSTR Bstr(const char* text) {
    return CComBSTR(std::string_view(text));
}

} // namespace

void ShowSessionInterface() {
    PrintSection("Session interface");
    const auto made = MakeDemoDatabase("demo-session-interface", false, "demo");
    if (!made)
        return;
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    CComPtr<IVantrelUser> user;
    // QueryInterface returns a counted reference, which user releases at the end.
    if (session->QueryInterface(IID_IVantrelUser, reinterpret_cast<void**>(&user)) != S_OK) {
        PrintLine("the session has no client interface");
        return;
    }
    CComBSTR name;
    user->get_Name(&name);
    PrintLine("Name: " + Text(name));
    CComBSTR userId;
    user->GetEnv(Bstr("USERID"), &userId);
    PrintLine("GetEnv(USERID): " + Text(userId));
    // The words "(read-only)" are fixed text; the code is what shows the outcome.
    PrintLine("SetEnv(VANTREL_PROCESS_ID) gives " +
              Code(user->SetEnv(Bstr("VANTREL_PROCESS_ID"), Bstr("1"))) + " (read-only)");
    CComBSTR text;
    user->GetText(Bstr("GUI1458"), &text);
    PrintLine("GetText(GUI1458): " + Text(text));
    VARIANT_BOOL admin = VARIANT_FALSE;
    user->IsAdmin(&admin);
    // VARIANT_TRUE is -1, so the test is for any non-zero value.
    PrintLine(std::string("IsAdmin: ") + (admin ? "yes" : "no"));
    const char* input = "user $USERID in group $ACTIVE_GROUP";
    CComBSTR substituted;
    user->Substitute(Bstr(input), &substituted);
    PrintLine(std::string("Substitute(\"") + input + "\"): " + Text(substituted));
    PrintLine("DbDatasync gives " + Code(user->DbDatasync()));
}
