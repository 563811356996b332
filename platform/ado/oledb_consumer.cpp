#include "platform/ado/oledb_consumer.h"

#include "platform/ado/ado_error.h"
#include "platform/ado/connect_string.h"
#include "platform/ado/unicode_text.h"
#include "platform/com/code_page.h"
#include "platform/dbserver/connection_pool.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"

#include <cstring>

namespace {

constexpr const char* kSource = "OLE DB consumer";

void CopyName(char (&target)[129], const std::string& utf8) {
    const std::string text = platform::com::Utf8ToAnsi(utf8);
    const size_t n = text.size() < sizeof target - 1 ? text.size() : sizeof target - 1;
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

std::string Restriction(LPCSTR text) {
    return text ? platform::com::AnsiToUtf8(text) : std::string();
}

} // namespace

CDataSource::CDataSource() = default;
CDataSource::~CDataSource() = default;

HRESULT CDataSource::OpenFromInitializationString(LPCOLESTR initialization) {
    try {
        Close();
        const std::u16string_view text(initialization ? initialization : u"");
        const platform::ado::ConnectString parts(platform::ado::WideToUtf8(text));
        auto value = [&parts](platform::ado::ConnectKey key) {
            const std::string* found = parts.Get(key);
            return found ? *found : std::string();
        };
        platform::dbserver::ConnectRequest request;
        request.provider = parts.Get(platform::ado::ConnectKey::Provider)
                               ? value(platform::ado::ConnectKey::Provider)
                               : std::string("SQLOLEDB");
        request.data_source = value(platform::ado::ConnectKey::DataSource);
        request.catalog = value(platform::ado::ConnectKey::InitialCatalog);
        request.login = value(platform::ado::ConnectKey::UserId);
        request.password = value(platform::ado::ConnectKey::Password);
        m_provider = request.provider;
        m_server = platform::dbserver::OpenServerConnection(request);
        m_request = std::make_shared<const platform::dbserver::ConnectRequest>(std::move(request));
        return S_OK;
    } catch (...) {
        return platform::ado::ResultOfCurrentException(
            platform::ado::ErrorContext{kSource, m_provider.c_str(), nullptr});
    }
}

void CDataSource::Close() {
    m_server.reset();
    m_request.reset();
}

CSession::CSession() = default;
CSession::~CSession() = default;

HRESULT CSession::Open(const CDataSource& source) {
    if (!source.m_server) {
        try {
            throw platform::dbserver::ServerError(platform::dbserver::ErrorKind::NoDatabase,
                                                  "The data source is not open.", 50000);
        } catch (...) {
            return platform::ado::ResultOfCurrentException(
                platform::ado::ErrorContext{kSource, nullptr, nullptr});
        }
    }
    m_provider = source.m_provider;
    m_server = source.m_server;
    m_request = source.m_request;
    return S_OK;
}

void CSession::Close() {
    m_server.reset();
    m_request.reset();
}

CPrimaryKeys::CPrimaryKeys() {
    Close();
}
CPrimaryKeys::~CPrimaryKeys() = default;

HRESULT CPrimaryKeys::Open(const CSession& session, LPCSTR catalog, LPCSTR schema, LPCSTR table) {
    try {
        Close();
        if (!session.m_server)
            throw platform::dbserver::ServerError(platform::dbserver::ErrorKind::NoDatabase,
                                                  "The session is not open.", 50000);
        const std::string c = Restriction(catalog), s = Restriction(schema), t = Restriction(table);
        m_rows = session.m_server->PrimaryKeys(c.empty() ? nullptr : &c, s.empty() ? nullptr : &s,
                                               t.empty() ? nullptr : &t);
        return S_OK;
    } catch (...) {
        return platform::ado::ResultOfCurrentException(
            platform::ado::ErrorContext{kSource, session.m_provider.c_str(), nullptr});
    }
}

HRESULT CPrimaryKeys::MoveNext() {
    if (m_next >= m_rows.size())
        return DB_S_ENDOFROWSET;
    const platform::dbserver::PrimaryKeyColumn& row = m_rows[m_next++];
    CopyName(m_szTableCatalog, row.catalog);
    CopyName(m_szTableSchema, row.schema);
    CopyName(m_szTableName, row.table);
    CopyName(m_szColumnName, row.column);
    m_nKeySequence = static_cast<ULONG>(row.ordinal);
    CopyName(m_szPKName, row.key_name);
    return S_OK;
}

void CPrimaryKeys::Close() {
    m_rows.clear();
    m_next = 0;
    m_szTableCatalog[0] = m_szTableSchema[0] = m_szTableName[0] = '\0';
    m_szColumnName[0] = m_szPKName[0] = '\0';
    m_nKeySequence = 0;
}
