#pragma once
// QELENV::ReadCache: a reader's copies of the values it read by simple references ($NAME,
// $(NAME)), kept while the dictionary keeps its generation, and its hold of the dictionary's
// reader lock. With it, a pass that meets many references reads most of them without the lock and
// without the dictionary's buckets. Belongs to one thread; a substitution list keeps one.

#include "base/swmrg.h"
#include "script/qelenv.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QELENV::ReadCache {
public:
    ReadCache() = default;
    ReadCache(const ReadCache&) = delete;
    ReadCache& operator=(const ReadCache&) = delete;

    // Gives the reader lock back, when it is held: before anything runs on this thread that may
    // change the dictionary.
    void release() { m_hold.reset(); }

private:
    friend class QELENV;

    // A name read: its key (hash and length), where its name and then its value stand in m_texts,
    // and whether the variable was set.
    struct Entry {
        std::uint64_t key;
        std::uint32_t text;
        std::uint32_t valueLength;
        bool set;
    };

    // Takes the reader lock unless it is held.
    void hold(const QELENV& environment);
    // Empties the cache when it holds copies from another dictionary or another generation.
    void follow(const QELENV& environment) {
        if (m_environment != &environment || m_generation != environment.generation())
            restart(environment);
    }
    // The entry of the name of length characters with the name hash; null when there is none.
    // Inline: a pass looks a name up for every reference it meets.
    const Entry* find(const char* name, std::size_t length, std::uint32_t hash) const {
        if (m_entries.empty())
            return nullptr;
        const std::uint64_t key = envname_key(hash, length);
        for (std::size_t slot = slotOf(key);; slot = (slot + 1) & (m_slots.size() - 1)) {
            const std::uint32_t at = m_slots[slot];
            if (at == 0)
                return nullptr;
            const Entry& entry = m_entries[at - 1];
            if (entry.key == key && envname_equal(m_texts.data() + entry.text, name, length))
                return &entry;
        }
    }
    // Keeps what was read for the name: the value, or none when the variable is not set. Very
    // long values are not kept.
    void add(const char* name, std::size_t length, std::uint32_t hash,
             std::optional<std::string_view> value);
    std::string_view valueOf(const Entry& entry, std::size_t nameLength) const {
        return std::string_view(m_texts).substr(entry.text + nameLength, entry.valueLength);
    }
    std::size_t slotOf(std::uint64_t key) const {
        // The top bits of the product: they depend on every bit of the key.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> m_shift);
    }
    void restart(const QELENV& environment);
    void clear();

    const QELENV* m_environment = nullptr;
    std::uint64_t m_generation = 0;
    std::string m_texts;
    std::vector<Entry> m_entries;
    // Open addressing over the entries: an entry's position + 1, 0 for an empty slot; the count
    // is a power of two, at least twice the entries.
    std::vector<std::uint32_t> m_slots;
    int m_shift = 64; // 64 less the bits of a slot's position
    std::optional<multiple_reader_guard> m_hold;
};
