#pragma once
// IRelationshipTypes: the session's relationship definitions looked up by the entity types of
// the two elements to link, as the view writes of the database layer fill link rows from them.
// The session's link table implements it; used on the session's thread only.

#include "platform/com/bstr.h"

struct RelationshipTypeEntry;

class IRelationshipTypes {
public:
    // The number of entries that fit the two entity types.
    virtual int CountMatches(const WCHAR* parentType, const WCHAR* childType) const = 0;
    // The index-th fitting entry (from 0) in the table's order; null when there is none.
    virtual const RelationshipTypeEntry* FindMatch(const WCHAR* parentType, const WCHAR* childType,
                                                   int index) const = 0;

protected:
    ~IRelationshipTypes() = default;
};
