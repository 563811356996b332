// The session's root views: whether a view definition exists, the choice of the first view a web
// client and a Windows client open (ROOTVIEW_WEB, ROOTVIEW_WIN), and the root view's component
// with its "Header" test, which the folder bar and the folder structure need.
#include "session/vantrel_user.h"

#include "base/text_scan.h"
#include "interfaces/configuration_interfaces.h"
#include "platform/com/com_variant.h"
#include "session/application_role.h"
#include "types/object_model.h"

#include <string>

namespace {

// The child component of that name, super components included; null when there is none.
CComPtr<IConfigurationComponent> ChildComponent(IConfigurationComponent* component,
                                                const std::string& name) {
    CComPtr<IConfigurationComponent> child;
    if (FAILED(component->GetChildComponent(CComVariant(std::string_view(name)), VARIANT_FALSE,
                                            &child)))
        child = nullptr;
    return child;
}

} // namespace

bool CVANTRELUser::ViewExists(const char* name) {
    if (empty(name))
        return false;
    CComPtr<IConfigurationComponent> views;
    if (GetConfiguration(CONFIGTYPE_ViewDefinition, &views) != S_OK || views == nullptr)
        return false;
    return ChildComponent(views, name) != nullptr;
}

void CVANTRELUser::SetWebRootView() {
    // The user's own view first, then the group's, the user entity type's ROOTVIEW_WEB attribute
    // (from the type or its parents), the configured default and the two built-in names.
    std::string userTypeView;
    if (m_objectModel != nullptr)
        m_objectModel->GetTypeSymbol("QEL.USER", "ROOTVIEW_WEB", userTypeView);
    const std::string candidates[] = {GetEnvString("RootView_Web_User"),
                                      GetEnvString("RootView_Web_Group"),
                                      userTypeView,
                                      GetEnvString("RootView_Web_Default"),
                                      "WebRootView",
                                      "RootView"};
    std::string chosen;
    for (const std::string& candidate : candidates) {
        if (ViewExists(candidate.c_str())) {
            chosen = candidate;
            break;
        }
    }
    m_environment.put(("ROOTVIEW_WEB=" + chosen).c_str(), 12);
}

void CVANTRELUser::SetWinRootView() {
    if (ViewExists(GetEnvString("ROOTVIEW_WIN").c_str()))
        return;
    // "RootViewQXV5" also when neither is defined: the client then reports the missing view.
    const char* chosen =
        !ViewExists("RootViewQXV5") && ViewExists("RootView") ? "RootView" : "RootViewQXV5";
    m_environment.put((std::string("ROOTVIEW_WIN=") + chosen).c_str(), 12);
}

CComPtr<IConfigurationComponent> CVANTRELUser::GetRootViewComponent() {
    CComPtr<IConfigurationComponent> views;
    if (GetConfiguration(CONFIGTYPE_ViewDefinition, &views) != S_OK || views == nullptr)
        return nullptr;
    const bool web = m_applicationRole != nullptr && m_applicationRole->IsWebServer();
    return ChildComponent(views, GetEnvString(web ? "ROOTVIEW_WEB" : "ROOTVIEW_WIN"));
}

HRESULT CVANTRELUser::HasHeaderChild(IConfigurationComponent* component) {
    CComPtr<IConfigurationComponent> header;
    return component->GetChildComponent(CComVariant(std::string_view("Header")), VARIANT_FALSE,
                                        &header);
}

HRESULT CVANTRELUser::CheckRootViewHeader() {
    const CComPtr<IConfigurationComponent> rootView = GetRootViewComponent();
    return rootView != nullptr ? HasHeaderChild(rootView) : E_FAIL;
}
