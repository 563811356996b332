#pragma once
// The process-wide record-id table: key blobs (BSTRs holding packed primary-key values) interned
// as record ids 1, 2, 3, ... in the order first seen, never reused; and for each id a set of
// related ids. Any thread: lookups take the table's named lock for reading, adds and relates for
// writing; recid_count reads without it. Bad arguments give return codes, never exceptions.

#include "platform/com/bstr.h"
#include "platform/com/win_types.h"

#include <set>

// Stores the id of the key blob *holder through id, handing out the next id for a new key; the
// table then takes the blob over and nulls *holder (a known key leaves it with the caller).
// 0; 2 for a null holder or blob; 6 for a null id.
int recid_add(BSTR* holder, ULONG* id);
// Stores the id of the key blob of length bytes through id as recid_add does, copying the bytes
// into the table only for a new key (*added then true; a known key allocates nothing). 0; 2 for
// null bytes or length 0; 6 for a null id or added; 8 when the copy cannot be made.
int recid_add_bytes(const void* bytes, UINT length, ULONG* id, bool* added);
// The id of the key blob of length bytes, 0 when the process never handed one out for it (or for
// null bytes or length 0); adds nothing.
ULONG recid_find_bytes(const void* bytes, UINT length);
// Adds id to the related set of every other member of ids that is a handed-out id.
void recid_relate(const std::set<ULONG>& ids, ULONG id);
// A copy of the related set of id; empty for an id never handed out.
std::set<ULONG> recid_related(ULONG id);
// Stores the table's own blob of id through key (not a copy: neither free nor change it); 0, or
// 6 for a null key, id 0 or an id above the count.
int recid_getkey(ULONG id, BSTR* key);
// The number of ids handed out, which is the highest id.
ULONG recid_count();
// Writes the table, bucket by bucket, to the file path (created anew); 0, or -1 when the file
// cannot be opened.
int recid_dump(const char* path);
