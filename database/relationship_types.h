#pragma once
// RelationshipTypeEntry, one relationship definition read from RELATIONSHIP_TYPE, and the array of
// them that the reader hands out: terminated by an entry whose texts are all null. Every text has
// its own buffer of 256 wide characters (at most 255 and the NUL); the array owns the texts.

#include "platform/com/win_types.h"

#include <memory>
#include <string_view>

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

// The table of a relationship that names none, and its default key columns.
inline constexpr const char16_t* kDefaultRelationshipTable = u"XREF_ELEMENT";

// Fills the entry of a relationship at `at`, and when its two entity types differ (case counts)
// its reversed entry after it: the table, and the key columns that hold the parent's and the
// child's key (null: the defaults, PARENT_QELKEY and CHILD_QELKEY, taken the other way round for
// a relationship of a type with itself, which is stored from the child's side). The number of
// entries filled, 1 or 2.
int FillRelationship(RelationshipTypeEntry* at, std::u16string_view id,
                     std::u16string_view parentType, std::u16string_view childType,
                     std::u16string_view table, const char16_t* parentField,
                     const char16_t* childField);
