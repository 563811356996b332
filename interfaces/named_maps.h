#pragma once
// INamedMaps: a session's registry of named maps from text keys to text values, as the rooms
// below the built-in functions fill and read it (the file lists, the export and the import).
// Names, keys and values are byte texts compared exactly, and used as passed (nothing is
// upper-cased here). Implemented by the built-in function "___Map"; used on the session's
// calling thread only, without a lock.

#include <functional>
#include <map>
#include <string>

class INamedMaps {
public:
    using Entries = std::map<std::string, std::string>;

    // The map itself, or null when there is none of that name; valid until it is destroyed.
    virtual const Entries* FindMap(const std::string& name) const = 0;
    // Makes the map, or empties it when it exists: 0.
    virtual int Create(const std::string& name) = 0;
    // Makes an empty map under the next generated name and gives that name; the text is
    // overwritten by the next generation, so a caller copies it.
    virtual const char* CreateAnonymous() = 0;
    // Removes the map: 0.
    virtual int Destroy(const std::string& name) = 0;
    // Whether the map holds the key; false when there is no such map.
    virtual bool KeyExists(const std::string& name, const std::string& key) const = 0;
    // The key's value (valid while the entry lives), or null when map or key is missing.
    virtual const char* GetValue(const std::string& name, const std::string& key) const = 0;
    // Sets the key's value, adding the key when new: 0; 1 when there is no such map.
    virtual int SetValue(const std::string& name, const std::string& key,
                         const std::string& value) = 0;
    // Removes the key: 0; 1 when there is no such map.
    virtual int RemoveKey(const std::string& name, const std::string& key) = 0;
    // Calls visit for each entry of a copy of the map in key order, so visit may change the
    // map; false (no call) when there is no such map.
    virtual bool
    VisitCopy(const std::string& name,
              const std::function<void(const std::string& key, const std::string& value)>& visit)
        const = 0;

protected:
    ~INamedMaps() = default;
};
