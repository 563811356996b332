#pragma once
// Test support of the tests that add to a logged-in session's configuration: changes made under
// the configuration's lock in the session's own profile in memory, not recorded for saving (so
// each session sees only its own), components at a path made as they are needed, and document
// types with the object model that reads them.

#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "configuration/configuration_lock.h"
#include "session/vantrel_user.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Runs the change on the session's configuration under its lock without recording it, so that
// the session's end does not save it; the result's empty value when the session has no
// configuration yet.
template <class Change> auto Unrecorded(CVANTRELUser& session, Change&& change) {
    Configuration* configuration = session.GetConfigurationTree();
    if (configuration == nullptr || configuration->GetRoot() == nullptr)
        return decltype(change(*configuration)){};
    configuration::ConfigurationLock lock(configuration->GetCriticalSection());
    CConfigChangeSet& changes = configuration->GetChangeSet();
    const bool suspended = changes.IsRecordingSuspended();
    changes.SetTracking(true);
    auto result = change(*configuration);
    changes.SetTracking(suspended);
    return result;
}

// The component at the path (parts joined by "/", empty parts skipped) below the component at
// root ("/QEL:vuv"), each missing part made; null when one cannot be made. Inside Unrecorded.
CConfigComponent* MakeComponentPath(Configuration& configuration, const std::string& root,
                                    const std::string& path);
// Sets the attributes, in order, on the component MakeComponentPath gives: true when all were
// set. Inside Unrecorded.
bool SetComponentAttributes(Configuration& configuration, const std::string& root,
                            const std::string& path,
                            const std::vector<std::pair<std::string, std::string>>& attributes);

using DocumentTypeList =
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;
// Sets each document type's attributes ("DocumentTypes/<name>") and its entry in the structure
// ("DocumentTypesStructure/<structure><name>" listing the name) unrecorded, then gives the
// session a new object model that reads them: true when all were set.
bool SetDocumentTypes(CVANTRELUser& session, const std::string& structure,
                      const DocumentTypeList& types);

} // namespace testsupport
