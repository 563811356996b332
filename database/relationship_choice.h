#pragma once
// The choice of the relationship definition for the relation row of a view record, among the
// definitions of the session's link table that fit the two entity types. Pure; any thread.

#include "database/relationship_types.h"

#include <functional>
#include <string>

namespace database {

// The index-th fitting definition (from 0), or null.
using FindRelationship = std::function<const RelationshipTypeEntry*(int index)>;

// With no id the first fitting definition, else the first fitting one whose id equals it without
// regard to case. Throws the int 50206 when count is 0, 50208 when no fitting definition has the
// id, 50207 when the lookup gives no definition.
const RelationshipTypeEntry& ChooseRelationship(int count, const FindRelationship& find,
                                                const std::u16string* id);

} // namespace database
