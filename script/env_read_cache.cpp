/*
 * Keeps names and values end to end in one string, with entries that point into it by offset and a
 * probed table of entry positions. A name found unset gets an entry too.
 */
#include "script/env_read_cache.h"

#include <algorithm>
#include <bit>

namespace {

// Bounds of one cache: beyond them it starts afresh, and longer values are not kept.
constexpr std::size_t kMaxEntries = 1024;
constexpr std::size_t kMaxTexts = std::size_t{1} << 20;
constexpr std::size_t kFirstSlots = 64;

} // namespace

void QELENV::ReadCache::hold(const QELENV& environment) {
    if (m_hold)
        return;
    m_hold.emplace(environment.lock());
    // Compared under the lock, when no store can change the generation any more.
    follow(environment);
}

void QELENV::ReadCache::restart(const QELENV& environment) {
    clear();
    m_environment = &environment;
    m_generation = environment.generation();
}

void QELENV::ReadCache::clear() {
    m_texts.clear();
    m_entries.clear();
    // The slot count stays, so m_shift still fits it.
    std::fill(m_slots.begin(), m_slots.end(), 0u);
}

void QELENV::ReadCache::add(const char* name, std::size_t length, std::uint32_t hash,
                            std::optional<std::string_view> value) {
    const std::size_t valueLength = value ? value->size() : 0;
    // Tested first, so that an oversized value does not empty the cache.
    if (length + valueLength > kMaxTexts)
        return;
    if (m_entries.size() == kMaxEntries || m_texts.size() + length + valueLength > kMaxTexts)
        clear();
    // The first entry makes 64 slots (shift 58); the 33rd, with 66 > 64, makes 128 (shift 57).
    // Half the slots stay empty, which ends every probe.
    if (2 * (m_entries.size() + 1) > m_slots.size()) {
        // Twice the slots: every entry is placed again.
        m_slots.assign(std::max(kFirstSlots, 2 * m_slots.size()), 0u);
        m_shift = 64 - std::countr_zero(m_slots.size());
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            std::size_t slot = slotOf(m_entries[i].key);
            while (m_slots[slot] != 0)
                slot = (slot + 1) & (m_slots.size() - 1);
            m_slots[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }
    // Built before the appends, while the size of m_texts is still the name's offset.
    const Entry entry{envname_key(hash, length), static_cast<std::uint32_t>(m_texts.size()),
                      static_cast<std::uint32_t>(valueLength), value.has_value()};
    m_texts.append(name, length);
    if (value)
        m_texts.append(*value);
    m_entries.push_back(entry);
    std::size_t slot = slotOf(entry.key);
    while (m_slots[slot] != 0)
        slot = (slot + 1) & (m_slots.size() - 1);
    m_slots[slot] = static_cast<std::uint32_t>(m_entries.size());
}
