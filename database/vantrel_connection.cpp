#include "database/vantrel_connection.h"

#include "base/error_log.h"
#include "base/ini_file.h"
#include "base/number_text.h"
#include "base/product_identity.h"
#include "base/thread_failures.h"
#include "database/ado_command.h"
#include "database/connection_base.h"
#include "database/database_access_item.h"
#include "database/operation_unit.h"
#include "interfaces/session.h"
#include "platform/ado/ado_error.h"
#include "platform/ado/connect_string.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"

#include <cstdlib>

namespace {

constexpr int kDefaultCommandTimeout = 30;
// Message-box type of the connect messages: exclamation icon, OK button.
constexpr LONG kExclamationBox = 0x30;

int CommandTimeoutOf(int seconds) {
    return seconds > 0 ? seconds : kDefaultCommandTimeout;
}

CConnectionBase* EntryOf(ISession* session, int handleId) {
    return session ? session->GetDatabaseAccessItem().GetConnectionById(handleId) : nullptr;
}

std::string TextOf(const VARIANT& value) {
    CComVariant text;
    if (value.vt == VT_NULL || value.vt == VT_EMPTY || FAILED(text.ChangeType(VT_BSTR, &value)))
        return std::string();
    return platform::com::BstrToAnsi(text.bstrVal);
}

// The server lists every connection under its application name; a connect string that names none
// gets the product's short title and year, under which the connected clients are counted. A
// string that cannot be read is left as it is: the open reports it.
void NameTheApplication(CComBSTR& connectString) {
    try {
        const platform::ado::ConnectString parsed(connectString.ToAnsi());
        if (parsed.Get(platform::ado::ConnectKey::ApplicationName) != nullptr)
            return;
    } catch (...) {
        return;
    }
    const CProductIdentity* product = CProductIdentity::GetInstance();
    const std::string name =
        ";Application Name=" + product->GetShortTitle() + " " + product->GetYear();
    connectString.AppendBSTR(CComBSTR(std::string_view(name)).m_str);
}

// The connect string a connect opens with: the entry's, with ";DataTypeCompatibility=80" for
// the SQLNCLI provider, persisted credentials and the application's name. Made once for each
// connect string and provider kind of the entry, which keeps it.
const CComBSTR& OpeningConnectString(CConnectionBase& entry) {
    if (const CComBSTR* kept = entry.GetOpeningConnectString())
        return *kept;
    CComBSTR connectString = entry.GetConnectString();
    if (entry.GetProviderKind() == CConnectionBase::kProviderSqlNcli)
        connectString.Append(u";DataTypeCompatibility=80");
    connectString.Append(u";Persist Security Info=True");
    NameTheApplication(connectString);
    return entry.KeepOpeningConnectString(connectString);
}

} // namespace

CVantrelConnection::CVantrelConnection(ISession* session, const char* name, int commandTimeout,
                                       BSTR cursorLocation, BSTR secondText)
    : m_session(session), m_name(name ? name : ""),
      m_commandTimeout(CommandTimeoutOf(commandTimeout)), m_cursorLocation(cursorLocation),
      m_secondText(secondText) {
    if (m_session) {
        m_handleId = m_session->GetDatabaseAccessItem().GetOrCreateHandleId(m_name);
        m_entry = EntryOf(m_session, m_handleId);
    }
}

CVantrelConnection::CVantrelConnection(ISession* session, int handleId, int commandTimeout,
                                       BSTR cursorLocation, BSTR secondText)
    : m_session(session), m_entry(EntryOf(session, handleId)),
      m_commandTimeout(CommandTimeoutOf(commandTimeout)), m_cursorLocation(cursorLocation),
      m_secondText(secondText), m_handleId(handleId) {}

CVantrelConnection::~CVantrelConnection() {
    Close();
}

int CVantrelConnection::ReadADODBParameter() {
    try {
        IniFile* ini = m_session ? m_session->GetIniFile() : nullptr;
        if (ini == nullptr)
            return 0;
        if (const char* timeout = ini->Get("CONNECT", "COMMANDTIMEOUT"))
            m_commandTimeout = bounded_atoi(timeout);
        if (const char* location = ini->Get("CONNECT", "CURSORLOCATION"))
            m_cursorLocation = CComBSTR(std::string_view(location));
        return 1;
    } catch (...) {
        errplog(2003, "Unhandled Exception in CConnectionBase::ReadADODBParameter()");
        return 0;
    }
}

int CVantrelConnection::ConnectADO(BSTR dbUser, BSTR password) {
    if (m_entry == nullptr)
        return 0;
    if (_Connection* held = COperationUnit::HeldConnection(m_entry))
        return BorrowConnection(held);
    m_borrowed = false;
    try {
        _ConnectionPtr connection;
        _CommandPtr command;
        platform::ado::Check(connection.CreateInstance("ADODB.Connection"));
        platform::ado::Check(command.CreateInstance("ADODB.Command"));
        m_connection = connection;
        m_command = command;
        if (m_session)
            ReadADODBParameter();
        if (m_commandTimeout != 0) {
            m_connection->PutCommandTimeout(m_commandTimeout);
            m_command->PutCommandTimeout(m_commandTimeout);
        }

        switch (m_entry->GetProviderKind()) {
        case CConnectionBase::kProviderSqlOleDb:
            m_connection->PutProvider(CComBSTR(u"SQLOLEDB"));
            break;
        case CConnectionBase::kProviderSqlNcli:
            m_connection->PutProvider(CComBSTR(u"SQLNCLI"));
            break;
        }
        m_connection->Open(OpeningConnectString(*m_entry), dbUser, password, adOptionUnspecified);

        if (m_connection->GetState() != adStateOpen) {
            m_connected = 0;
            return 0;
        }
        // The provider's connect string carries the credentials; later connects of this name
        // start from it.
        m_entry->SetConnectString(m_connection->GetConnectionString());
        m_connected = 1;
        m_command->PutRefActiveConnection(m_connection);
        StoreConnectionNames();
        m_oleDbSession.Close();
        m_dataSource.Close();
        m_oleDbSessionOpen = false;
        return 1;
    } catch (const _com_error& e) {
        m_connected = 0;
        // A connect the database refuses is a failure of the step that needed it.
        base::CountThreadFailure();
        const std::string reason = e.Description().ToAnsi();
        m_entry->SetLastErrorText(reason);
        errplog(2000, "%s", reason.c_str());
        if (m_session) {
            const std::string message =
                m_session->GetUtexText("GUI1401") + "\n\r" + m_session->GetUtexText("GUI1402");
            m_session->UIMessageBox(message.c_str(), m_session->GetUtexText("GUI1405").c_str(),
                                    kExclamationBox);
        }
    } catch (long) {
        m_connected = 0;
        if (m_session)
            m_session->ReportErrorInfo(2001);
    } catch (...) {
        m_connected = 0;
        base::CountThreadFailure();
        errplog(2001, "Unhandled Exception in CConnectionBase::ConnectADO");
    }
    return 0;
}

int CVantrelConnection::BorrowConnection(_Connection* held) {
    try {
        // The unit's connection was opened with the configured command time-out.
        _CommandPtr command;
        platform::ado::Check(database::CreateCommandOn(held, command));
        m_connection = held;
        m_command = command;
        m_borrowed = true;
        m_connected = 1;
        m_oleDbSession.Close();
        m_dataSource.Close();
        m_oleDbSessionOpen = false;
        return 1;
    } catch (...) {
        m_connected = 0;
        base::CountThreadFailure();
        errplog(2001, "Unhandled Exception in CConnectionBase::ConnectADO");
        return 0;
    }
}

void CVantrelConnection::StoreConnectionNames() {
    if (m_session == nullptr)
        return;
    CDatabaseAccessItem& access = m_session->GetDatabaseAccessItem();
    // Once both names are kept, every later connect of the session leaves them as they are; the
    // connection's answers are only read when one of them is still missing.
    if (!access.GetDatabaseName().empty() && !access.GetServerName().empty())
        return;
    const CComBSTR defaultDatabase = m_connection->GetDefaultDatabase();
    const std::string dataSourceName = TextOf(
        m_connection->GetProperties()->GetItem(CComVariant(u"Data Source Name"))->GetValue());
    if (access.GetDatabaseName().empty())
        access.SetDatabaseName(defaultDatabase.ToAnsi());
    if (access.GetServerName().empty())
        access.SetServerName(dataSourceName);
}

bool CVantrelConnection::Reconnect() {
    if (m_entry == nullptr && m_session) {
        m_handleId = m_session->GetDatabaseAccessItem().GetOrCreateHandleId(m_name);
        m_entry = EntryOf(m_session, m_handleId);
    }
    if (m_entry == nullptr)
        return false;
    const CComBSTR user(std::string_view(m_entry->GetDBUser()));
    const CComBSTR password(std::string_view(m_entry->GetDBPassword()));
    return ConnectADO(user, password) == 1;
}

void CVantrelConnection::ReconnectIfClosed() {
    // A failed connect is in the error log and leaves the connection closed: the call that
    // follows fails on it and answers for it.
    if (!m_connected)
        (void)Reconnect();
}

void CVantrelConnection::RenewCommand() {
    _CommandPtr command;
    platform::ado::Check(database::CreateCommandOn(m_connection, command));
    m_command = command;
}

void CVantrelConnection::Close() {
    // A closed handle connects again at the next operation that needs the database.
    m_connected = 0;
    try {
        if (m_command) {
            m_command->putref_ActiveConnection(nullptr);
            m_command.Release();
        }
        if (m_connection) {
            // An operation unit's connection stays open for the unit's other writes.
            LONG state = adStateClosed;
            if (!m_borrowed && SUCCEEDED(m_connection->get_State(&state)) && state == adStateOpen)
                m_connection->raw_Close();
            m_connection.Release();
        }
        m_borrowed = false;
        m_oleDbSession.Close();
        m_dataSource.Close();
        m_oleDbSessionOpen = false;
    } catch (...) {
        // Closing never fails the caller; what could not be closed goes with the objects.
    }
}

_ConnectionPtr& CVantrelConnection::GetADOConnection() {
    ReconnectIfClosed();
    return m_connection;
}

CSession& CVantrelConnection::GetSession() {
    ReconnectIfClosed();
    if (m_connected && !m_oleDbSessionOpen && m_entry != nullptr) {
        // A failed open leaves the session closed; its calls then fail with the reason.
        m_oleDbSessionOpen = SUCCEEDED(m_dataSource.OpenFromInitializationString(
                                 m_entry->GetConnectString().m_str)) &&
                             SUCCEEDED(m_oleDbSession.Open(m_dataSource));
    }
    return m_oleDbSession;
}

std::string CVantrelConnection::GetConnectionName() const {
    return m_entry ? m_entry->GetName() : std::string();
}

std::string CVantrelConnection::GetServerName() const {
    return m_session ? m_session->GetDatabaseAccessItem().GetServerName() : std::string();
}

std::string CVantrelConnection::GetDatabaseName() const {
    return m_session ? m_session->GetDatabaseAccessItem().GetDatabaseName() : std::string();
}
