#pragma once
// mapMepp, the object model's cache of where a function or menu was found: the search key
// ("name#folder#file type#root entity#active type#base application", compared exactly) to the
// container and module found and the base application and active type the search left behind.
// Entries are never removed; the pointers are not owned (containers and modules live as long as
// the object model). Used on the session's calling thread only.

#include <string>
#include <unordered_map>

class CModuleBase;
class CModuleContainer;

struct PointerTuple {
    CModuleContainer* container;
    CModuleBase* module;
    CModuleContainer* baseApp;
    CModuleContainer* actElement;
};

class mapMepp {
public:
    // Sized for many entries at once, as every client call in a new situation adds one.
    mapMepp() { m_entries.rehash(kBuckets); }

    // The entry of the key, or null.
    const PointerTuple* Lookup(const std::string& key) const {
        const auto found = m_entries.find(key);
        return found == m_entries.end() ? nullptr : &found->second;
    }
    void SetAt(const std::string& key, const PointerTuple& entry) { m_entries[key] = entry; }

private:
    static constexpr std::size_t kBuckets = 1023;
    std::unordered_map<std::string, PointerTuple> m_entries;
};
