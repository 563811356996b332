// Configuration::Publish: moves a component's subtree from one profile layer to another (the
// session's own settings to the profile it inherits from) and saves. Publishing into the root of
// a profile chain needs the session's publish right.
#include "configuration/configuration.h"

#include "base/error_log.h"
#include "configuration/config_component.h"
#include "configuration/configuration_lock.h"

namespace {

constexpr int kNotAllowed = 11019;

// True when the profile inherits from another one; a failing query ends the walk there.
bool HasParentProfile(const CProfileManager& manager, const std::string& name) {
    try {
        return !manager.GetParentName(name).empty();
    } catch (long) {
        return false;
    }
}

} // namespace

bool Configuration::Publish(CConfigComponent* component, int fromLayer, int toLayer,
                            CConfigProgress* progress) {
    configuration::ConfigurationLock lock(&m_lock);
    bool allowed = m_publishAllowed;
    if (!allowed) {
        try {
            allowed = HasParentProfile(m_profileManager, m_profileManager.GetProfileName(
                                                             m_profileLayers.GetProfile(toLayer)));
        } catch (long) {
            allowed = false;
        }
    }
    if (!allowed) {
        errplog(kNotAllowed, "Error in Configuration::Publish: Not allowed to publish!");
        return false;
    }
    if (!component->HasOwnData(fromLayer))
        return true;
    if (!component->PublishSubtree(fromLayer, toLayer, true, true, true))
        return false;
    return Save(progress);
}
