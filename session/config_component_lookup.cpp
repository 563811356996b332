// The session's lookup of a component of the user's configuration profile by name, handed out as
// a new IConfigurationComponent reference; every failure gives null.
#include "session/vantrel_user.h"

#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "configuration/configuration_component.h"
#include "configuration/configuration_lock.h"
#include "platform/com/code_page.h"

#include <cstring>

CComPtr<IConfigurationComponent> CVANTRELUser::GetConfigComponent(const char* name) {
    CComPtr<IConfigurationComponent> result;
    if (name == nullptr || *name == '\0' || m_configuration == nullptr)
        return result;
    try {
        configuration::ConfigurationLock lock(m_configuration->GetCriticalSection());
        // The profile root is looked up by itself, its parts with their super components.
        CConfigComponent* component =
            &m_configuration->GetRootOrThrow().GetChildComponentOrThrow("QEL:vuv", true, false, 0);
        if (std::strcmp(name, "Root") != 0)
            component = &component->GetChildComponentOrThrow(name, false, false, 0);
        if (FAILED(CConfigurationComponent::Create(component, &result)))
            result.Release();
    } catch (...) {
        result.Release();
    }
    return result;
}

CComPtr<IConfigurationComponent> CVANTRELUser::GetConfigComponentW(const char16_t* name) {
    if (name == nullptr)
        return {};
    // A name with characters that code page 1252 lacks names no component.
    const std::u16string wide(name);
    const std::string ansi = platform::com::WideToAnsi(wide);
    if (platform::com::AnsiToWide(ansi) != wide)
        return {};
    return GetConfigComponent(ansi.c_str());
}
