#pragma once
// CDatabaseAccessItem: the session's access to its databases, a member of the session that lives
// as long as it. It owns the session's connection list and points to the session's ini file,
// which the session owns (the item never deletes it). Used by the session's calls, one at a time.

#include "database/connection_list.h"

#include <string>

struct ISession;
class IniFile;

class CDatabaseAccessItem {
public:
    CDatabaseAccessItem() = default;
    virtual ~CDatabaseAccessItem() = default;
    CDatabaseAccessItem(const CDatabaseAccessItem&) = delete;
    CDatabaseAccessItem& operator=(const CDatabaseAccessItem&) = delete;

    // The index of the entry that serves the name, made on first use with the item's ini file;
    // -1 when it cannot be made.
    int GetOrCreateHandleId(const std::string& name);
    CConnectionBase* GetConnectionById(int index) const;
    // Records the session as the list's owner and returns the list.
    CConnectionList& GetConnectionList(ISession* session);

    const std::string& GetServerName() const { return m_connectionList.GetServerName(); }
    const std::string& GetDatabaseName() const { return m_connectionList.GetDatabaseName(); }
    void SetServerName(const std::string& name) { m_connectionList.SetServerName(name); }
    void SetDatabaseName(const std::string& name) { m_connectionList.SetDatabaseName(name); }
    // Points the item to the session's ini file (null: none); the session keeps owning it.
    void SetIniFile(IniFile* ini) { m_iniFile = ini; }
    IniFile* GetIniFile() const { return m_iniFile; }

private:
    CConnectionList m_connectionList;
    IniFile* m_iniFile = nullptr;
};
