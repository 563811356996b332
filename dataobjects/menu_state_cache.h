#pragma once
// MenuStateCache: a folder's remembered menu-command states for one key (the record id of the
// record whose menus are being shown). Changing the key forgets every state; key 0 is the "no
// record" key that the folder sets before running a command or building a menu. Not locked: the
// folder is used on one thread at a time.

#include "platform/com/win_types.h"

#include <unordered_map>

class MenuStateCache {
public:
    MenuStateCache();

    // Empties the map when the key differs from the stored one, then stores the key.
    void SetKey(LONG key);
    // The state cached for the command id; -1 when there is none.
    LONG Get(LONG commandId) const;
    // Remembers the state of the command id under the current key.
    void Set(LONG commandId, LONG state);

private:
    static constexpr std::size_t kBuckets = 257;

    LONG m_key = 0;
    std::unordered_map<LONG, LONG> m_states;
};
