#pragma once
// The deleted-record cache: per table name and packed key, the record ids found for a deleted row,
// so that the next folder on the same table is told of them without searching again. One cache
// per process, made on first use and kept until the process ends; any thread (a named
// reader/writer lock of the process's own guards maps and validity together). The cache is valid
// from its first add until a check, after its 15-second window has passed, finds that new record
// ids have been handed out; then it is emptied as a whole.

#include "platform/com/win_types.h"

#include <cstdint>
#include <set>

class RecIdKeyHelper;

// When the cache is valid and holds the key of the table (keys compared by their type mask and
// their first run of present values only), replaces *ids with its record ids and gives their
// number; otherwise 0 with *ids unchanged. Null arguments give 0.
ULONG SyncDeletedCacheLookup(const char* table, RecIdKeyHelper* key, std::set<ULONG>* ids);
// Adds the record id to the key of the table (both made when missing); the cache is valid from
// then on. Null arguments add nothing.
void SyncDeletedCacheAdd(const char* table, RecIdKeyHelper* key, ULONG id);
// Applies the validity rule with generation, the number of record ids handed out so far: the
// first check of a valid cache starts its window; a check after the window's end with another
// generation than the window's empties the cache and gives true. False otherwise.
bool SyncDeletedCacheCheck(ULONG generation);

// The cache's clock: whole seconds since 1 January 1970. Tests replace it; null gives back the
// system clock.
using SyncDeletedCacheClock = std::int64_t (*)();
void SetSyncDeletedCacheClock(SyncDeletedCacheClock clock);
