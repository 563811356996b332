/*
 * Gives a logged-in session element types with group rights and makes them take effect. The types
 * go into the configuration first, then the user and groups into the environment, and the object
 * model is built last, because it works out the rights from both.
 */
#include "support/entity_type_rights.h"

#include "support/unrecorded_config.h"
#include "types/object_model.h"

namespace testsupport {

bool UseEntityTypeRights(CVANTRELUser& session, const std::vector<EntityTypeRights>& types,
                         const std::string& user, const std::string& groups) {
    const Configuration* configuration = session.GetConfigurationTree();
    if (configuration == nullptr || configuration->GetRoot() == nullptr)
        return false;
    const bool all = Unrecorded(session, [&](Configuration& configuration) {
        bool set = true;
        int level = 0;
        for (const EntityTypeRights& t : types) {
            const std::string path = "EntityTypes/" + t.type;
            // The call stands before "&& set" so that it still runs after an earlier failure; the
            // result is true only if each part was set.
            set = SetComponentAttributes(configuration, "/QEL:vuv", path, t.attributes) && set;
            set = SetComponentAttributes(configuration, "/QEL:vuv", path + "/Rights", t.groups) &&
                  set;
            // The counter gives each type its own component: the first goes below TestRights1, the
            // second below TestRights2.
            set =
                SetComponentAttributes(configuration, "/QEL:vuv",
                                       "EntityTypesStructure/TestRights" + std::to_string(++level),
                                       {{"1", t.type}}) &&
                set;
        }
        return set;
    });
    session.GetEnvironment().putReadonly(("USERID=" + user).c_str());
    session.GetEnvironment().setForce(("ALL_GROUPS=" + groups).c_str());
    // The old model goes first, since the new one takes its place in the session from within its
    // constructor. Pointers to the old model or its types are invalid from here on.
    delete session.GetObjectModel();
    new CObjectModel(&session); // registers itself with the session, which owns it
    return all;
}

} // namespace testsupport
