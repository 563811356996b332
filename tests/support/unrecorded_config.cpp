#include "support/unrecorded_config.h"

#include "types/object_model.h"

#include <sstream>

namespace testsupport {

CConfigComponent* MakeComponentPath(Configuration& configuration, const std::string& root,
                                    const std::string& path) {
    CConfigComponent* component = configuration.GetRoot()->ResolvePath(root, true, false, 0);
    std::istringstream parts(path);
    std::string part;
    while (component != nullptr && std::getline(parts, part, '/')) {
        if (part.empty())
            continue;
        CConfigComponent* child = component->FindChildComponent(part, true, false, 0);
        component = child != nullptr ? child : component->CreateChild(part, false, 0);
    }
    return component;
}

bool SetComponentAttributes(Configuration& configuration, const std::string& root,
                            const std::string& path,
                            const std::vector<std::pair<std::string, std::string>>& attributes) {
    CConfigComponent* component = MakeComponentPath(configuration, root, path);
    if (component == nullptr)
        return false;
    bool all = true;
    for (const auto& [name, value] : attributes)
        all = component->SetAttributeValue(name, value, 0) && all;
    return all;
}

bool SetDocumentTypes(CVANTRELUser& session, const std::string& structure,
                      const DocumentTypeList& types) {
    const bool configured = Unrecorded(session, [&](Configuration& configuration) {
        bool all = true;
        for (const auto& [name, attributes] : types)
            all = SetComponentAttributes(configuration, "/QEL:vuv", "DocumentTypes/" + name,
                                         attributes) &&
                  SetComponentAttributes(configuration, "/QEL:vuv",
                                         "DocumentTypesStructure/" + structure + name,
                                         {{"1", name}}) &&
                  all;
        return all;
    });
    delete session.GetObjectModel();
    new CObjectModel(&session); // registers itself with the session, which owns it
    return configured;
}

} // namespace testsupport
