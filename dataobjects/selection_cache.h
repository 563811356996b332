#pragma once
// CSelectionCache: a session's complete selection results by query key ("<view> <criteria>
// <sort field>"), each held as a copy of its own in a fixed number of least-recently-used slots.
// Any thread: one lock covers each whole operation, and a cached selection that leaves the cache
// is released only after that lock has been given back. A capacity below 1 switches it off.

#include "base/lru_cache.h"
#include "platform/com/win_types.h"
#include "platform/os/critical_section.h"

#include <map>
#include <string>
#include <vector>

class CVantrelSelection;

class CSelectionCache {
public:
    explicit CSelectionCache(int capacity);
    // Releases every cached selection.
    virtual ~CSelectionCache();
    CSelectionCache(const CSelectionCache&) = delete;
    CSelectionCache& operator=(const CSelectionCache&) = delete;

    // removeFlag below 1: true and the key's cached selection in *selection with a reference of
    // its own, which the caller releases once it has copied from it; false when the key has no
    // result (a key whose slot was replaced is forgotten). removeFlag 1 or more: drops the key's
    // result; always false.
    bool Lookup(const std::string& key, CVantrelSelection** selection, LONG removeFlag);
    // Caches a clone of the selection under the key (replacing the key's result, else the least
    // recently used one when full); false when off or when the clone fails.
    bool Insert(const std::string& key, CVantrelSelection& selection);
    // Drops the results of the view (keys that begin with its name, any case, and a blank), or
    // every result for an empty name; false when off.
    bool Invalidate(const std::string& viewName);
    // The key's slot number, -1 when the key is not known; keys compare exactly.
    LONG FindSlot(const std::string& key);
    // Forgets the key (its slot's result stays until replaced).
    void EraseKey(const std::string& key);

private:
    // Releases the selections that left the slots during the operation that held the lock.
    static void ReleaseDropped(std::vector<CVantrelSelection*>& dropped);

    // Raised before each new key takes its number, so the first slot number is 2.
    LONG m_slotCounter = 1;
    // One held result per slot number; replacing or removing one hands its selection to m_dropped.
    LruCache m_results;
    int m_capacity;
    std::map<std::string, LONG> m_keys;
    // Guards the key map, the slot counter and m_dropped for each whole operation.
    CRITICAL_SECTION m_lock;
    // Selections whose slot went while the lock was held, released after it was given back.
    std::vector<CVantrelSelection*> m_dropped;
};
