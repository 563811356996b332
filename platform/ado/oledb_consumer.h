#pragma once
// The OLE DB consumer objects: a data source opened from an initialization string (an ADO connect
// string: Provider, server, catalog and credentials, checked as the login of a connection), a
// session on it, and the primary-key schema rowset read through a session. Failures return
// HRESULTs and set the thread's error info. Each object is used by one thread at a time.

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::dbserver {
class ServerConnection;
struct ConnectRequest;
struct PrimaryKeyColumn;
} // namespace platform::dbserver

class CDataSource {
public:
    CDataSource();
    ~CDataSource();
    HRESULT OpenFromInitializationString(LPCOLESTR initialization);
    void Close();

private:
    friend class CSession;
    std::string m_provider;
    std::shared_ptr<platform::dbserver::ServerConnection> m_server;
    // The login the connection was opened with, for the connections of commands.
    std::shared_ptr<const platform::dbserver::ConnectRequest> m_request;
};

class CSession {
public:
    CSession();
    ~CSession();
    // E_FAIL (with error info) when the data source is not open.
    HRESULT Open(const CDataSource& source);
    void Close();

private:
    friend class CPrimaryKeys;
    friend class CBulkCommand;
    std::string m_provider;
    std::shared_ptr<platform::dbserver::ServerConnection> m_server;
    std::shared_ptr<const platform::dbserver::ConnectRequest> m_request;
};

// The primary-key columns of tables, one row per column in table and key order; restrictions
// that are null or empty restrict nothing. The members hold the current row, texts in code
// page 1252 cut to 128 characters.
class CPrimaryKeys {
public:
    CPrimaryKeys();
    ~CPrimaryKeys();
    [[nodiscard]] HRESULT Open(const CSession& session, LPCSTR catalog = nullptr,
                               LPCSTR schema = nullptr, LPCSTR table = nullptr);
    // S_OK with the next row in the members; DB_S_ENDOFROWSET after the last.
    [[nodiscard]] HRESULT MoveNext();
    void Close();

    char m_szTableCatalog[129];
    char m_szTableSchema[129];
    char m_szTableName[129];
    char m_szColumnName[129];
    ULONG m_nKeySequence;
    char m_szPKName[129];

private:
    std::vector<platform::dbserver::PrimaryKeyColumn> m_rows;
    size_t m_next = 0;
};
