/*
 * Remembers menu-command states for one record key at a time; states set under one key are gone
 * once a different key arrives.
 */
#include "dataobjects/menu_state_cache.h"

MenuStateCache::MenuStateCache() : m_states(kBuckets) {}

void MenuStateCache::SetKey(LONG key) {
    if (key != m_key)
        m_states.clear();
    m_key = key;
}

LONG MenuStateCache::Get(LONG commandId) const {
    const auto found = m_states.find(commandId);
    return found == m_states.end() ? -1 : found->second;
}

void MenuStateCache::Set(LONG commandId, LONG state) {
    m_states[commandId] = state;
}
