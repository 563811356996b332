#include "support/entity_type_rights.h"

#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "configuration/configuration_lock.h"
#include "types/object_model.h"

#include <sstream>

namespace testsupport {

namespace {

// The component at the path below "QEL:vuv", each missing part made in the session's profile.
CConfigComponent* Component(Configuration& configuration, const std::string& path) {
    CConfigComponent* component = configuration.GetRoot()->ResolvePath("/QEL:vuv", true, false, 0);
    std::istringstream parts(path);
    std::string part;
    while (component != nullptr && std::getline(parts, part, '/')) {
        CConfigComponent* child = component->FindChildComponent(part, true, false, 0);
        component = child != nullptr ? child : component->CreateChild(part, false, 0);
    }
    return component;
}

bool Set(Configuration& configuration, const std::string& path,
         const RightsAttributes& attributes) {
    CConfigComponent* component = Component(configuration, path);
    if (component == nullptr)
        return false;
    bool all = true;
    for (const auto& [name, value] : attributes)
        all = component->SetAttributeValue(name, value, 0) && all;
    return all;
}

} // namespace

bool UseEntityTypeRights(CVANTRELUser& session, const std::vector<EntityTypeRights>& types,
                         const std::string& user, const std::string& groups) {
    Configuration* configuration = session.GetConfigurationTree();
    if (configuration == nullptr || configuration->GetRoot() == nullptr)
        return false;
    bool all = true;
    {
        configuration::ConfigurationLock lock(configuration->GetCriticalSection());
        CConfigChangeSet& changes = configuration->GetChangeSet();
        const bool suspended = changes.IsRecordingSuspended();
        changes.SetTracking(true);
        int level = 0;
        for (const EntityTypeRights& t : types) {
            const std::string path = "EntityTypes/" + t.type;
            all = Set(*configuration, path, t.attributes) && all;
            all = Set(*configuration, path + "/Rights", t.groups) && all;
            all = Set(*configuration, "EntityTypesStructure/TestRights" + std::to_string(++level),
                      {{"1", t.type}}) &&
                  all;
        }
        changes.SetTracking(suspended);
    }
    session.GetEnvironment().putReadonly(("USERID=" + user).c_str());
    session.GetEnvironment().setForce(("ALL_GROUPS=" + groups).c_str());
    delete session.GetObjectModel();
    new CObjectModel(&session); // registers itself with the session, which owns it
    return all;
}

} // namespace testsupport
