#include "database/connection_list.h"

#include "base/error_log.h"
#include "base/ini_file.h"
#include "base/text_scan.h"
#include "database/connection_factory.h"
#include "database/ini_connect_string.h"
#include "database/remote_db_utils.h"
#include "database/vantrel_connection.h"

#include <cstring>
#include <new>
#include <optional>

namespace {

// Section of the database user and password used when a connection's own section lacks them.
constexpr const char* kUserSection = "_vtlusr_";
// Room of a deciphered password: 79 characters and the terminating zero.
constexpr int kPasswordRoom = 80;

// A connect-string value as it is, or in double quotes (a quote inside doubled) when it holds a
// character that would change the connect string's own structure.
std::string ConnectValue(const std::string& value) {
    if (value.find_first_of(";\"'=") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// Reads DBUSER and DBPASSWORD of one section; a user found sets found.
void ReadCredentials(IniFile& ini, const char* section, std::string& user, std::string& password,
                     bool& found) {
    if (const char* configured = ini.Get(section, "DBUSER")) {
        user = configured;
        found = true;
    }
    const char* configured = ini.Get(section, "DBPASSWORD");
    if (configured == nullptr)
        return;
    const char* cipher = skipspace(configured);
    if (*cipher == '\0')
        return;
    char buffer[kPasswordRoom] = {};
    CConnectionBase::DecipherPwd(cipher, static_cast<int>(std::strlen(cipher)), buffer,
                                 kPasswordRoom);
    password = buffer;
    explicit_bzero(buffer, sizeof buffer);
}

} // namespace

bool CConnectionList::AddConnection(std::unique_ptr<CConnectionBase> entry,
                                    const std::string& name) {
    const int index = static_cast<int>(m_entries.size());
    try {
        m_entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        errplog(2150, "No Memory");
        return false;
    }
    try {
        m_nameMap.emplace(name, index);
    } catch (const std::bad_alloc&) {
        m_entries.pop_back();
        errplog(2151, "No Memory");
        return false;
    }
    return true;
}

CConnectionBase* CConnectionList::GetConnectionById(int index) const {
    if (m_entries.empty())
        return nullptr;
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        index = 0;
    return m_entries[static_cast<size_t>(index)].get();
}

std::string CConnectionList::GetServerDatabasePrefix(const std::string& name) const {
    const CRemoteDBUtils parsed(name.c_str(), m_databaseName.c_str(), m_serverName.c_str());
    if (!parsed.IsFullyQualified())
        return database::kDefaultConnectionName;
    std::string server = parsed.GetServer();
    std::string databaseName = parsed.GetDatabase();
    CRemoteDBUtils::StripBrackets(server);
    CRemoteDBUtils::StripBrackets(databaseName);
    return server + "." + databaseName;
}

int CConnectionList::GetOrCreateConnectionHandle(IniFile* ini, const std::string& name) {
    try {
        const CRemoteDBUtils parsed(name.c_str(), m_databaseName.c_str(), m_serverName.c_str());
        if (!parsed.IsRemote(name.c_str()))
            return 0;
        const std::string prefix = GetServerDatabasePrefix(name);
        if (const auto known = m_nameMap.find(prefix); known != m_nameMap.end())
            return known->second;

        std::string user, password, connectString;
        if (!ReadConnectionSettings(ini, prefix, user, password, connectString))
            return -1;
        std::unique_ptr<CConnectionBase> entry =
            CConnectionFactory::GetInstance().CreateConnection(m_owner, connectString);
        if (!entry)
            return -1;
        entry->SetName(prefix);
        entry->SetConnectString(CComBSTR(connectString));
        entry->SetDBUser(user);
        entry->SetDBPassword(password);
        CConnectionBase* added = entry.get();
        if (!AddConnection(std::move(entry), prefix))
            return -1;
        const auto mapped = m_nameMap.find(prefix);
        if (mapped == m_nameMap.end())
            return -1;
        CheckNewEntry(*added, mapped->second, user, password);
        return mapped->second;
    } catch (...) {
        errplog(2146, "Unhandled Exception in CConnection::GetOrCreateConnectionHandle");
        return -1;
    }
}

void CConnectionList::CheckNewEntry(CConnectionBase& entry, int index, const std::string& user,
                                    const std::string& password) {
    // A handle of the owner session opens the new entry's connection once; the handle goes
    // with this call and closes it again.
    CVantrelConnection handle(m_owner, index);
    // A connection that cannot be opened is not tried again for each check (each attempt would
    // tell the user once more): its flags stay 0, and the next handle of the name connects again.
    if (handle.ConnectADO(CComBSTR(std::string_view(user)), CComBSTR(std::string_view(password))))
        entry.CheckSystemObjects(m_owner, handle.GetADOConnection());
}

bool CConnectionList::ReadConnectionSettings(IniFile* ini, const std::string& prefix,
                                             std::string& user, std::string& password,
                                             std::string& connectString) const {
    // Before the session has handed over its ini file there are no settings to read.
    if (ini == nullptr)
        return false;
    bool found = false;
    ReadCredentials(*ini, prefix.c_str(), user, password, found);
    if (user.empty() || password.empty())
        ReadCredentials(*ini, kUserSection, user, password, found);
    if (const std::optional<std::string> configured =
            database::IniConnectString(*ini, prefix.c_str())) {
        connectString = *configured;
        found = true;
    } else {
        const size_t dot = prefix.find('.');
        const std::string server = dot == std::string::npos ? std::string() : prefix.substr(0, dot);
        const std::string databaseName = dot == std::string::npos ? prefix : prefix.substr(dot + 1);
        connectString =
            "Server=" + ConnectValue(server) + ";Database=" + ConnectValue(databaseName);
    }
    return found;
}

int CConnectionList::DBDataSyncAll(ISession* session) {
    int result = 0;
    for (const std::unique_ptr<CConnectionBase>& entry : m_entries)
        if (const HRESULT entryResult = entry->DBDataSyncAll(session); entryResult != 0)
            result = entryResult;
    return result;
}
