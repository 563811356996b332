#pragma once
// TextListCache: a folder's built text lists (the choice lists of its fields) by id. Ids are
// upper-cased (code page 1252) on the way in, so ids that differ only in case are one entry. Lives
// with its folder; used on the folder's thread without a lock.

#include <map>
#include <string>

class TextListCache {
public:
    // Stores the list under the id, replacing an earlier one.
    void Put(const std::string& id, const std::string& list);
    // True with the list when the id is cached; false with an empty list otherwise.
    bool Get(const std::string& id, std::string& list) const;
    // Removes every list whose id contains the text (compared upper-cased) anywhere; true.
    bool RemoveContaining(const std::string& text);

private:
    std::map<std::string, std::string> m_lists;
};
