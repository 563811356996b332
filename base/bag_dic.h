#pragma once
// Key-value bags ("BAGD"): a record-buffer list of key=value records, one per key; keys compare
// without regard to ASCII case, "/" equal to "\". The list_* functions walk, count and delete it;
// list_next gives BagDicRecord pointers, valid until the bag changes. No locks.

#include "base/list.h"

#include <cstdint>

// One record: the header, then the text key, "=", value and a NUL.
struct BagDicRecord {
    std::uint32_t hash;
    std::int32_t keyLength;

    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
    const char* Value() const { return Text() + keyLength + 1; }
};

// Makes an empty bag in *list: 0, or -1 for a null address or when memory runs out.
int bagdic_create(ListHandle** list);
// Replaces the record of the key by a new last record key=value (null value: empty). The key
// ends at its first "=" or blank (unless that is its first character). 0, or -1 for a list that
// is no bag or when memory runs out.
int bagdic_set(ListHandle** list, const char* key, const char* value);
// Removes the record of the key: 0, or 1 when there is none (or the list is no bag).
int bagdic_remove(ListHandle** list, const char* key);
