#pragma once
// RelationshipTypeEntry, one relationship definition read from RELATIONSHIP_TYPE, and the array of
// them that the reader hands out: terminated by an entry whose texts are all null. Every text has
// its own buffer of 256 wide characters (at most 255 and the NUL); the array owns the texts.

#include "platform/com/win_types.h"

#include <memory>

struct RelationshipTypeEntry {
    std::unique_ptr<WCHAR[]> id;
    std::unique_ptr<WCHAR[]> parentType;
    int parentTypeLength = 0;
    std::unique_ptr<WCHAR[]> childType;
    int childTypeLength = 0;
    std::unique_ptr<WCHAR[]> table;
    // The key column of the link table that holds the parent's key, and the one of the child's.
    std::unique_ptr<WCHAR[]> parentColumn;
    std::unique_ptr<WCHAR[]> childColumn;
};

// A terminated array of entries; freeing it frees every text.
using RelationshipTypeArray = std::unique_ptr<RelationshipTypeEntry[]>;
