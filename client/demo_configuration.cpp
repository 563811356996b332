/*
 * Shows that an attribute saved by one session is read by the next. The demo user logs in on a new
 * database, the profile chain and the components below QEL:vuv are printed, and a note is set and
 * saved; a second login then looks for the note. The profile chain is built first because the
 * component list uses it to turn layer numbers into names. A step that yields nothing to go on
 * with ends the section early.
 */
#include "client/demo_configuration.h"

#include "client/client_session.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "configuration/configuration_component.h"
#include "configuration/configuration_lock.h"
#include "platform/com/code_page.h"
#include "session/vantrel_user.h"

#include <string>
#include <vector>

namespace {

// Written by the first session and looked up by the second, so both must use this one name.
constexpr const char* kNote = "DemoNote";

CComBSTR Wide(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

// A new session of the user, logged in on the ini file (named by its folder in the start
// options); null, with the reason printed, when the login fails.
CComPtr<CVANTRELUser> LogIn(const tools::DatabaseSetupResult& made) {
    CComPtr<CVANTRELUser> session = NewClientSession();
    // The installation and the user's name are put on the session before the login, which is
    // handed only the session and the password.
    session->SetStartOptions(DemoInstallationOption(made).c_str());
    session->SetName(platform::com::AnsiToWide(made.demo_user).c_str());
    const HRESULT result = LoginClientSession(*session, Wide(made.demo_password));
    // A login that returns 0 but leaves no configuration tree counts as failed too. Callers rely
    // on this and use the tree of a returned session without testing it.
    if (result != 0 || session->GetConfigurationTree() == nullptr) {
        PrintDemoFailure("the demo user's login failed with " + std::to_string(result));
        return nullptr;
    }
    return session;
}

// The object of the session's "QEL:vuv", or null when its configuration has none.
CComPtr<IConfigurationComponent> Vuv(CVANTRELUser& session) {
    Configuration& configuration = *session.GetConfigurationTree();
    // The lock is held until the function returns, so the plain pointers into the tree are used
    // only under it. What leaves the function is a COM object with its own reference.
    configuration::ConfigurationLock lock(configuration.GetCriticalSection());
    CConfigComponent* root = configuration.GetRoot();
    CConfigComponent* vuv = root ? root->FindChildComponent("QEL:vuv", true, false, 0) : nullptr;
    CComPtr<IConfigurationComponent> object;
    if (vuv == nullptr || CConfigurationComponent::Create(vuv, &object) != S_OK)
        PrintLine("the configuration has no component QEL:vuv");
    return object;
}

// The profile names of the session's layers, its own profile first.
std::vector<std::string> ProfileChain(Configuration& configuration) {
    std::vector<std::string> names;
    for (const int profile : configuration.GetProfileLayers().GetProfiles()) {
        // A profile whose name cannot be found is listed by its number and not skipped: positions
        // in this list serve as layer numbers in ShowComponents, and a gap would shift every later
        // name. With profiles 5 and 7 and no name for 5, the list is "5" and then the name of 7.
        try {
            names.push_back(configuration.GetProfileManager().GetProfileName(profile));
        } catch (long) {
            names.push_back(std::to_string(profile));
        }
    }
    return names;
}

std::string Text(BSTR text) {
    return platform::com::BstrToAnsi(text);
}

// Each component below QEL:vuv with the profile that defines it.
void ShowComponents(IConfigurationComponent* vuv, const std::vector<std::string>& chain) {
    CComBSTR path;
    vuv->GetFullPathName(&path);
    PrintLine("components below " + Text(path) + ":");
    CComPtr<IConfigurationComponentIterator> children;
    if (vuv->GetComponentIterator(VARIANT_FALSE, &children) != S_OK)
        return;
    // The iterator already stands on the first component, so the component is read before Next is
    // called. With no components the first read fails and the list stays empty.
    for (;;) {
        CComPtr<IConfigurationComponent> child;
        if (children->get_Component(&child) != S_OK)
            break;
        CComBSTR name;
        // Starts as no layer, so a component whose profile cannot be read is shown with "no
        // profile".
        LONG layer = -1;
        child->get_Name(&name);
        child->GetProfile(&layer);
        // The layer is an index into the chain. With two names in it, layer 1 gives the second
        // name, while 2 or -1 gives "no profile" and reads nothing outside the list.
        const bool known = layer >= 0 && static_cast<std::size_t>(layer) < chain.size();
        PrintLine("  " + Text(name) + " (from " +
                  (known ? chain[static_cast<std::size_t>(layer)] : "no profile") + ")");
        if (children->Next() != S_OK)
            break;
    }
}

} // namespace

void ShowConfiguration() {
    PrintSection("Configuration");
    const auto found = MakeDemoDatabase("demo-configuration", false, "demo");
    if (!found)
        return;
    const std::string note = "written through the configuration objects";
    {
        // The block bounds the lifetime of the first session and its component: both references
        // are released before the second login, so the reading below goes through a session of its
        // own.
        CComPtr<CVANTRELUser> session = LogIn(*found);
        if (session == nullptr)
            return;
        const std::vector<std::string> chain = ProfileChain(*session->GetConfigurationTree());
        std::string shown;
        for (const std::string& name : chain)
            shown += (shown.empty() ? "" : " <- ") + name;
        PrintLine("the demo user's profile chain: " + shown);
        CComPtr<IConfigurationComponent> vuv = Vuv(*session);
        if (vuv == nullptr)
            return;
        ShowComponents(vuv, chain);
        // The order matters: Save runs only when the attribute was set, and a failure of either
        // one ends the section before the second login.
        if (vuv->SetAttribute(Wide(kNote), Wide(note), VARIANT_FALSE) != S_OK ||
            vuv->Save(VARIANT_FALSE) != S_OK) {
            PrintDemoFailure(std::string("setting and saving ") + kNote + " failed");
            return;
        }
        PrintLine(std::string("set ") + kNote + " of QEL:vuv and saved");
    }
    CComPtr<CVANTRELUser> next = LogIn(*found);
    if (next == nullptr)
        return;
    CComPtr<IConfigurationComponent> vuv = Vuv(*next);
    CComBSTR value;
    // The component is tested first, so a configuration without QEL:vuv ends here just as a
    // missing note does.
    if (vuv == nullptr || vuv->GetAttribute(Wide(kNote), VARIANT_FALSE, &value) != S_OK) {
        PrintLine(std::string("a new session does not see ") + kNote);
        return;
    }
    PrintLine("a new session of the demo user reads:");
    PrintLine(std::string(kNote) + "=" + Text(value));
}
