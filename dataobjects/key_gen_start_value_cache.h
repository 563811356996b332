#pragma once
// KeyGenStartValueCache: a folder's memory of the keys it was handed, so that the next request
// with the same argument starts from the last key. Groups by field-name list and generation type,
// entries by start-value list; a group that grows past 100 entries of few hits is pruned at a
// miss. Lives with its folder, in memory only; used on the folder's thread without a lock.

#include <cstdint>
#include <map>
#include <string>

class KeyGenStartValueCache {
public:
    // True with the cached value when the entry exists and its value holds a character above the
    // blank (its hit count then grows by one); false otherwise. A start-value list the group does
    // not hold is a miss, which prunes the group.
    bool Lookup(const std::u16string& fieldNames, const std::u16string& genSpec,
                const std::u16string& startValues, std::u16string& value);
    // Sets the entry's value (made with hit count 0 when missing); nothing for a value of only
    // blanks and control characters.
    void Store(const std::u16string& fieldNames, const std::u16string& genSpec,
               const std::u16string& startValues, const std::u16string& value);
    // Appends "  KeyGenStartValueCache: " and "<group key>(<entries>); " per group in key order,
    // or "(No KeyGen cache entries)".
    void Dump(std::u16string& text) const;

private:
    struct Entry {
        std::u16string value;
        std::uint32_t hits = 0;
    };
    using Group = std::map<std::u16string, Entry>;

    static std::u16string GroupKey(const std::u16string& fieldNames, const std::u16string& genSpec);
    // Removes the group, or its entries of fewer than 3 hits, when it holds more than 100 entries
    // that are seldom hit.
    void Prune(std::map<std::u16string, Group>::iterator group);

    std::map<std::u16string, Group> m_groups;
};
