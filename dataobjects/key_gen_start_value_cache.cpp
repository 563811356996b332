/*
 * Keeps the last keys in a map of groups, each mapping a start-value list to a value and its hit
 * count. A request calls Lookup first and, once it has a new key, Store with the same three texts.
 * Only Lookup raises the counts, and only a miss in an existing group runs Prune, which judges the
 * group by them.
 */
#include "dataobjects/key_gen_start_value_cache.h"

#include <algorithm>

namespace {

constexpr size_t kPruneAbove = 100;
constexpr std::uint32_t kFewHits = 3;

// True when the text holds a character above the blank.
bool HasContent(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > u' '; });
}

} // namespace

std::u16string KeyGenStartValueCache::GroupKey(const std::u16string& fieldNames,
                                               const std::u16string& genSpec) {
    return fieldNames + u"|" + genSpec;
}

bool KeyGenStartValueCache::Lookup(const std::u16string& fieldNames, const std::u16string& genSpec,
                                   const std::u16string& startValues, std::u16string& value) {
    const auto group = m_groups.find(GroupKey(fieldNames, genSpec));
    if (group == m_groups.end())
        return false;
    const auto entry = group->second.find(startValues);
    if (entry == group->second.end()) {
        // Prune may erase the group, so neither iterator may be used after this call.
        Prune(group);
        return false;
    }
    if (!HasContent(entry->second.value))
        return false;
    value = entry->second.value;
    ++entry->second.hits;
    return true;
}

void KeyGenStartValueCache::Store(const std::u16string& fieldNames, const std::u16string& genSpec,
                                  const std::u16string& startValues, const std::u16string& value) {
    if (!HasContent(value))
        return;
    // Only the value is assigned, so an entry that exists keeps its hits.
    m_groups[GroupKey(fieldNames, genSpec)][startValues].value = value;
}

void KeyGenStartValueCache::Prune(std::map<std::u16string, Group>::iterator group) {
    Group& entries = group->second;
    if (entries.size() <= kPruneAbove)
        return;
    std::uint64_t sum = 0;
    std::uint32_t max = 0;
    for (const auto& [startValues, entry] : entries) {
        sum += entry.hits;
        max = std::max(max, entry.hits);
    }
    // With 101 entries of at most one hit, the sum is below 200 and the whole group goes. The
    // busiest entry is left out of the second test so that it cannot protect the rest: one entry
    // of 500 hits beside 100 of one hit gives 600 - 500 = 100, and only the busy one stays. From
    // 250 on the group is kept whole, however large.
    if (sum < 200 && max < kFewHits) {
        m_groups.erase(group);
    } else if (sum - max < 250) {
        std::erase_if(entries, [](const auto& item) { return item.second.hits < kFewHits; });
        if (entries.size() > kPruneAbove - 1)
            m_groups.erase(group);
    }
}

void KeyGenStartValueCache::Dump(std::u16string& text) const {
    text += u"  KeyGenStartValueCache: ";
    if (m_groups.empty()) {
        text += u"(No KeyGen cache entries)";
        return;
    }
    for (const auto& [key, entries] : m_groups) {
        const std::string count = std::to_string(entries.size());
        text += key + u"(" + std::u16string(count.begin(), count.end()) + u"); ";
    }
}
