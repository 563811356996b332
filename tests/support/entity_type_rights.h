#pragma once
// Test support of the record-rights tests: element types with their defaults and the rights of
// the user's groups, added to a logged-in session's configuration (its own profile in memory, not
// recorded for saving), and the session's object model built again over them, so that records of
// those types get their rights from them.

#include "session/vantrel_user.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Attribute names and values, in the order given.
using RightsAttributes = std::vector<std::pair<std::string, std::string>>;

struct EntityTypeRights {
    std::string type;
    RightsAttributes attributes; // DefaultOwner, DefaultGroup, OwnerRights, ...
    RightsAttributes groups;     // group name and its rights text ("+R+W")
};

// Adds each type with its attributes and group rights below "QEL:vuv/EntityTypes", each on a
// structure level of its own, then sets the session's USERID and ALL_GROUPS to the user and
// groups (joined by points) and rebuilds the object model, whose types compute their rights for
// those groups. False when the session has no configuration or a part cannot be made.
bool UseEntityTypeRights(CVANTRELUser& session, const std::vector<EntityTypeRights>& types,
                         const std::string& user, const std::string& groups);

} // namespace testsupport
