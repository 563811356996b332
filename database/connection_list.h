#pragma once
// CConnectionList: a session's connection entries by name. Index 0 is the default connection
// "QELDefaultConnection", added by the login; a fully qualified object name on another server or
// database gets an entry of its own the first time it is used, with the connect string and the
// credentials of its ini section. Entries are only appended and live as long as the list, which
// owns them. No lock: the list is used by the calls of its session, one at a time.

#include "database/connection_base.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct ISession;
class IniFile;

class CConnectionList {
public:
    CConnectionList() = default;
    CConnectionList(const CConnectionList&) = delete;
    CConnectionList& operator=(const CConnectionList&) = delete;

    // Appends the entry and maps the name to its index; a name mapped before keeps its old index.
    // False ("No Memory" in the error log) leaves the list unchanged.
    bool AddConnection(std::unique_ptr<CConnectionBase> entry, const std::string& name);
    // The entry at the index; an index outside the list gives the default entry (null only while
    // the list is empty).
    CConnectionBase* GetConnectionById(int index) const;
    int GetConnectionCount() const { return static_cast<int>(m_entries.size()); }
    // "QELDefaultConnection" for a name that is not fully qualified; else its server and
    // database parts without brackets, joined as "server.database".
    std::string GetServerDatabasePrefix(const std::string& name) const;
    // The index of the entry that serves the object or connection name: 0 for a name on the
    // session's own server and database, the entry of its server and database otherwise, made on
    // first use from the ini file's settings (a handle of the owner session then connects once
    // and checks the system's objects there); -1 when it cannot be made (no settings, no ini
    // file, an Oracle provider).
    int GetOrCreateConnectionHandle(IniFile* ini, const std::string& name);
    // Runs the change journal of every entry in index order (CConnectionBase::DBDataSyncAll):
    // 0 when every run gave 0, else the last other result.
    int DBDataSyncAll(ISession* session);
    // The database user, deciphered password and connect string of the prefix's section, the user
    // and password from section _vtlusr_ when the prefix's section lacks one of them. True when a
    // user or a connect string was found; a missing connect string becomes
    // "Server=<before the first dot>;Database=<after it>".
    bool ReadConnectionSettings(IniFile* ini, const std::string& prefix, std::string& user,
                                std::string& password, std::string& connectString) const;

    const std::string& GetServerName() const { return m_serverName; }
    const std::string& GetDatabaseName() const { return m_databaseName; }
    void SetServerName(const std::string& name) { m_serverName = name; }
    void SetDatabaseName(const std::string& name) { m_databaseName = name; }
    // The session that last asked for the list; it makes the entries' dialects.
    void SetOwner(ISession* owner) { m_owner = owner; }
    ISession* GetOwner() const { return m_owner; }

private:
    // Opens a first connection of the new entry at the index with its credentials and, when it
    // opens, runs the first-use checks of the system's objects on it.
    void CheckNewEntry(CConnectionBase& entry, int index, const std::string& user,
                       const std::string& password);

    std::map<std::string, int> m_nameMap;
    std::vector<std::unique_ptr<CConnectionBase>> m_entries;
    std::string m_serverName;
    std::string m_databaseName;
    ISession* m_owner = nullptr;
};
