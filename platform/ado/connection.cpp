#include "platform/ado/connection.h"

#include "platform/ado/ado_objects.h"
#include "platform/ado/connect_string.h"
#include "platform/ado/connection_object.h"
#include "platform/ado/recordset_object.h"
#include "platform/ado/unicode_text.h"
#include "platform/dbserver/connection_pool.h"
#include "platform/dbserver/personality.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/statement_run.h"

#include <algorithm>
#include <climits>

namespace platform::ado {

namespace {

constexpr const char* kSource = "ADODB.Connection";

HRESULT CopyText(const std::string& utf8, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = Utf8ToBstr(utf8);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The server's lock wait in milliseconds for a timeout in seconds, held to the int range.
int TimeoutMilliseconds(LONG seconds) {
    return static_cast<int>(std::min<long long>(seconds * 1000LL, INT_MAX));
}

} // namespace

ConnectionObject::ConnectionObject() = default;

ConnectionObject::~ConnectionObject() {
    Close();
}

HRESULT ConnectionObject::get_ConnectionString(BSTR* value) {
    return CopyText(m_connect_string, value);
}

HRESULT ConnectionObject::put_ConnectionString(BSTR value) {
    if (m_server)
        return ResultOfAdoError(adErrObjectOpen, kSource);
    m_connect_string = BstrToUtf8(value);
    return S_OK;
}

HRESULT ConnectionObject::get_CommandTimeout(LONG* seconds) {
    if (!seconds)
        return E_POINTER;
    *seconds = m_command_timeout;
    return S_OK;
}

HRESULT ConnectionObject::put_CommandTimeout(LONG seconds) {
    if (seconds < 0)
        return ResultOfAdoError(adErrInvalidArgument, kSource);
    m_command_timeout = seconds;
    UseTimeout(-1);
    return S_OK;
}

HRESULT ConnectionObject::get_DefaultDatabase(BSTR* value) {
    return CopyText(m_server ? m_server->catalog() : std::string(), value);
}

HRESULT ConnectionObject::get_Provider(BSTR* value) {
    return CopyText(m_provider, value);
}

HRESULT ConnectionObject::put_Provider(BSTR value) {
    if (m_server)
        return ResultOfAdoError(adErrObjectOpen, kSource);
    m_provider = BstrToUtf8(value);
    return S_OK;
}

HRESULT ConnectionObject::get_State(LONG* state) {
    if (!state)
        return E_POINTER;
    *state = m_server ? adStateOpen : adStateClosed;
    return S_OK;
}

HRESULT ConnectionObject::get_Properties(Properties** properties) {
    if (!properties)
        return E_POINTER;
    try {
        std::vector<std::pair<std::u16string, CComVariant>> items;
        if (m_server) {
            auto text = [](const std::string& utf8) {
                CComVariant value;
                value.bstrVal = Utf8ToBstr(utf8);
                value.vt = VT_BSTR;
                return value;
            };
            items.emplace_back(u"DBMS Version", text(m_server->server_version()));
            items.emplace_back(u"Current Catalog", text(m_server->catalog()));
            items.emplace_back(u"Data Source Name", text(m_server->data_source()));
        }
        *properties = NewProperties(std::move(items));
        return S_OK;
    } catch (...) {
        return ResultOfCurrentException(Context(kSource));
    }
}

HRESULT ConnectionObject::get_Errors(Errors** errors) {
    if (!errors)
        return E_POINTER;
    try {
        *errors = NewErrors(*this);
        return S_OK;
    } catch (...) {
        return ResultOfCurrentException(Context(kSource));
    }
}

HRESULT ConnectionObject::raw_Open(BSTR connectString, BSTR userId, BSTR password, LONG) {
    try {
        const std::string given = BstrToUtf8(connectString);
        Open(given.empty() ? m_connect_string : given, BstrToUtf8(userId), BstrToUtf8(password));
        return S_OK;
    } catch (...) {
        return ResultOfCurrentException(Context(kSource));
    }
}

void ConnectionObject::Open(const std::string& connect_string, const std::string& user,
                            const std::string& password) {
    if (m_server)
        throw AdoError(adErrObjectOpen);
    ConnectString parts(connect_string);
    if (const std::string* provider = parts.Get(ConnectKey::Provider))
        m_provider = *provider;
    else
        parts.Set(ConnectKey::Provider, m_provider);
    if (!user.empty())
        parts.Set(ConnectKey::UserId, user);
    if (!password.empty())
        parts.Set(ConnectKey::Password, password);

    platform::dbserver::ConnectRequest request;
    request.provider = m_provider;
    auto value = [&parts](ConnectKey key) {
        const std::string* text = parts.Get(key);
        return text ? *text : std::string();
    };
    request.data_source = value(ConnectKey::DataSource);
    request.catalog = value(ConnectKey::InitialCatalog);
    request.login = value(ConnectKey::UserId);
    request.password = value(ConnectKey::Password);
    request.application_name = value(ConnectKey::ApplicationName);
    request.workstation_id = value(ConnectKey::WorkstationId);
    request.busy_timeout_ms = TimeoutMilliseconds(m_command_timeout);
    m_applied_timeout = m_command_timeout;
    m_errors.clear();
    // Like the provider's session pooling: a connection let go with the same database and
    // credentials before is reused.
    m_server = platform::dbserver::OpenServerConnection(request);
    // The provider reports the string it was opened with, the credentials included only when
    // the string asks for it.
    m_connect_string = parts.Format(parts.PersistsSecurityInfo());
}

HRESULT ConnectionObject::raw_Close() {
    if (!m_server)
        return ResultOfAdoError(adErrObjectClosed, kSource);
    Close();
    return S_OK;
}

void ConnectionObject::Close() {
    for (const std::weak_ptr<RecordsetState>& tracked : m_recordsets) {
        if (std::shared_ptr<RecordsetState> recordset = tracked.lock())
            recordset->Close();
    }
    m_recordsets.clear();
    m_sweep_at = kFirstSweep;
    // Closing the server connection rolls back an open transaction.
    m_server.reset();
}

HRESULT ConnectionObject::raw_Execute(BSTR commandText, VARIANT* recordsAffected, LONG options,
                                      _Recordset** recordset) {
    try {
        if (recordset)
            *recordset = nullptr;
        const LONG type = CommandTypeOf(options);
        const bool no_records = options != adOptionUnspecified && (options & adExecuteNoRecords);
        const std::string text = BstrToUtf8(commandText);
        if (type == adCmdStoredProc) {
            std::vector<platform::dbserver::SqlValue> values;
            Server().CallProcedure(Server().FindProcedure(text), values);
            KeepProcedureMessages();
            if (recordsAffected) {
                VariantClear(recordsAffected);
                recordsAffected->vt = VT_I4;
                recordsAffected->lVal = -1;
            }
            if (recordset && !no_records)
                *recordset = NewClosedRecordset();
            return S_OK;
        }
        std::string storage;
        auto run = std::make_unique<platform::dbserver::StatementRun>(
            Server(), StatementText(text, type, storage),
            std::vector<platform::dbserver::SqlValue>());
        if (recordsAffected) {
            VariantClear(recordsAffected);
            recordsAffected->vt = VT_I4;
            recordsAffected->lVal = static_cast<LONG>(run->records_affected());
        }
        if (recordset && !no_records)
            *recordset = NewRecordset(*this, std::move(run));
        return S_OK;
    } catch (...) {
        return ResultOfCurrentException(Context(kSource));
    }
}

HRESULT ConnectionObject::raw_BeginTrans(LONG* level) {
    try {
        const int new_level = Server().BeginTransaction();
        if (level)
            *level = new_level;
        return S_OK;
    } catch (...) {
        return ResultOfCurrentException(Context(kSource));
    }
}

HRESULT ConnectionObject::raw_CommitTrans() {
    try {
        Server().CommitTransaction();
        return S_OK;
    } catch (...) {
        return ResultOfCurrentException(Context(kSource));
    }
}

HRESULT ConnectionObject::raw_RollbackTrans() {
    try {
        Server().RollbackTransaction();
        return S_OK;
    } catch (...) {
        return ResultOfCurrentException(Context(kSource));
    }
}

platform::dbserver::ServerConnection& ConnectionObject::Server() {
    if (!m_server)
        throw AdoError(adErrInvalidConnection);
    return *m_server;
}

ErrorContext ConnectionObject::Context(const char* ado_source) {
    return ErrorContext{ado_source, m_provider.c_str(), &m_errors};
}

void ConnectionObject::KeepProcedureMessages() {
    for (const platform::dbserver::ServerError& message : Server().TakeProcedureMessages())
        m_errors.push_back(RecordOfServerError(message, m_provider.c_str()));
}

void ConnectionObject::Track(const std::shared_ptr<RecordsetState>& recordset) {
    // Ended runs are swept out once the list has doubled since the last sweep: a connection that
    // keeps thousands of recordsets open pays for the sweep once per doubling, not per command.
    if (m_recordsets.size() >= m_sweep_at) {
        std::erase_if(m_recordsets,
                      [](const std::weak_ptr<RecordsetState>& r) { return r.expired(); });
        m_sweep_at = std::max<std::size_t>(kFirstSweep, 2 * m_recordsets.size());
    }
    m_recordsets.push_back(recordset);
}

void ConnectionObject::UseTimeout(LONG seconds) {
    const LONG wanted = seconds < 0 ? m_command_timeout : seconds;
    if (m_server && wanted != m_applied_timeout)
        m_server->SetBusyTimeout(TimeoutMilliseconds(wanted));
    m_applied_timeout = wanted;
}

ConnectionObject& ConnectionObjectOf(_Connection* connection) {
    if (!connection)
        throw AdoError(adErrInvalidConnection);
    void* object = nullptr;
    connection->QueryInterface(IID_NULL, &object);
    if (!object)
        throw AdoError(adErrInvalidConnection);
    return *static_cast<ConnectionObject*>(object);
}

_Connection* NewConnection() {
    _Connection* connection = new ConnectionObject();
    connection->AddRef();
    return connection;
}

} // namespace platform::ado

CComBSTR _Connection::GetConnectionString() {
    CComBSTR value;
    platform::ado::Check(get_ConnectionString(&value));
    return value;
}

void _Connection::PutConnectionString(BSTR value) {
    platform::ado::Check(put_ConnectionString(value));
}

LONG _Connection::GetCommandTimeout() {
    LONG seconds = 0;
    platform::ado::Check(get_CommandTimeout(&seconds));
    return seconds;
}

void _Connection::PutCommandTimeout(LONG seconds) {
    platform::ado::Check(put_CommandTimeout(seconds));
}

CComBSTR _Connection::GetDefaultDatabase() {
    CComBSTR value;
    platform::ado::Check(get_DefaultDatabase(&value));
    return value;
}

CComBSTR _Connection::GetProvider() {
    CComBSTR value;
    platform::ado::Check(get_Provider(&value));
    return value;
}

void _Connection::PutProvider(BSTR value) {
    platform::ado::Check(put_Provider(value));
}

LONG _Connection::GetState() {
    LONG state = 0;
    platform::ado::Check(get_State(&state));
    return state;
}

PropertiesPtr _Connection::GetProperties() {
    PropertiesPtr properties;
    platform::ado::Check(get_Properties(&properties));
    return properties;
}

ErrorsPtr _Connection::GetErrors() {
    ErrorsPtr errors;
    platform::ado::Check(get_Errors(&errors));
    return errors;
}

HRESULT _Connection::Open(BSTR connectString, BSTR userId, BSTR password, LONG options) {
    platform::ado::Check(raw_Open(connectString, userId, password, options));
    return S_OK;
}

HRESULT _Connection::Close() {
    platform::ado::Check(raw_Close());
    return S_OK;
}

_RecordsetPtr _Connection::Execute(BSTR commandText, VARIANT* recordsAffected, LONG options) {
    _RecordsetPtr recordset;
    platform::ado::Check(raw_Execute(commandText, recordsAffected, options, &recordset));
    return recordset;
}

LONG _Connection::BeginTrans() {
    LONG level = 0;
    platform::ado::Check(raw_BeginTrans(&level));
    return level;
}

HRESULT _Connection::CommitTrans() {
    platform::ado::Check(raw_CommitTrans());
    return S_OK;
}

HRESULT _Connection::RollbackTrans() {
    platform::ado::Check(raw_RollbackTrans());
    return S_OK;
}
