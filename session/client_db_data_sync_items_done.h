#pragma once
// ClientDBDataSyncItemsDone: the data-change notifications a session has handled in the current
// run, each by its text "<base table>_<action>_<key>", so that the change journal does not hand a
// change of the session's own write on a second time. Plain value; the session guards it.

#include <map>
#include <set>
#include <string>

class ClientDBDataSyncItemsDone {
public:
    virtual ~ClientDBDataSyncItemsDone() = default;

    // "<base table>_<action in decimal>_<key>": DOCUMENT, 3, K7 give "DOCUMENT_3_K7".
    static std::string BuildKey(const std::string& baseTable, int action, const std::string& key);
    bool IsDone(const std::string& baseTable, int action, const std::string& key) const;
    void MarkDone(const std::string& baseTable, int action, const std::string& key);
    void Clear() { m_items.clear(); }
    // The texts of the notifications handled.
    std::set<std::string> Texts() const;

private:
    std::map<std::string, bool> m_items;
};
