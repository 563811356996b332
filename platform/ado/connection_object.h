#pragma once
// The implementation of the ADO Connection, as the layer's other objects reach it: its open
// server connection, its Errors list and the recordsets that close with it. Used by one thread at
// a time, like the connection itself.

#include "platform/ado/ado_error.h"
#include "platform/ado/connection.h"
#include "platform/com/com_object.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::dbserver {
class ServerConnection;
}

namespace platform::ado {

class RecordsetState;

class ConnectionObject : public platform::com::ComObject<ConnectionObject, _Connection> {
public:
    ConnectionObject();

    HRESULT get_ConnectionString(BSTR* value) override;
    HRESULT put_ConnectionString(BSTR value) override;
    HRESULT get_CommandTimeout(LONG* seconds) override;
    HRESULT put_CommandTimeout(LONG seconds) override;
    HRESULT get_DefaultDatabase(BSTR* value) override;
    HRESULT get_Provider(BSTR* value) override;
    HRESULT put_Provider(BSTR value) override;
    HRESULT get_State(LONG* state) override;
    HRESULT get_Properties(Properties** properties) override;
    HRESULT get_Errors(Errors** errors) override;
    [[nodiscard]] HRESULT raw_Open(BSTR connectString, BSTR userId, BSTR password,
                                   LONG options) override;
    HRESULT raw_Close() override;
    [[nodiscard]] HRESULT raw_Execute(BSTR commandText, VARIANT* recordsAffected, LONG options,
                                      _Recordset** recordset) override;
    [[nodiscard]] HRESULT raw_BeginTrans(LONG* level) override;
    [[nodiscard]] HRESULT raw_CommitTrans() override;
    HRESULT raw_RollbackTrans() override;

    // Opens the connection (what raw_Open does, raising its errors).
    void Open(const std::string& connect_string, const std::string& user,
              const std::string& password);
    void Close();
    // The open server connection; AdoError (adErrInvalidConnection) when closed.
    platform::dbserver::ServerConnection& Server();
    // Where the failures of an operation on this connection are reported.
    ErrorContext Context(const char* ado_source);
    std::vector<ErrorRecord>& errors() { return m_errors; }
    // Puts the failures the last procedure call answered itself (the server's messages beside
    // its answer) into the Errors list, after the errors already there.
    void KeepProcedureMessages();
    // The recordset's run ends when the connection closes.
    void Track(const std::shared_ptr<RecordsetState>& recordset);
    // Sets the server's lock wait for a command's timeout (seconds, 0 without limit); a negative
    // value restores the connection's own.
    void UseTimeout(LONG seconds);

private:
    ~ConnectionObject() override;

    std::shared_ptr<platform::dbserver::ServerConnection> m_server;
    std::string m_connect_string; // UTF-8
    std::string m_provider = "SQLOLEDB";
    LONG m_command_timeout = 30;
    LONG m_applied_timeout = 30; // the lock wait the server connection has now
    std::vector<ErrorRecord> m_errors;
    std::vector<std::weak_ptr<RecordsetState>> m_recordsets;
    static constexpr std::size_t kFirstSweep = 16;
    std::size_t m_sweep_at = kFirstSweep; // the list's length at which ended runs are swept out
};

// The implementing object behind a connection interface (no reference added), or AdoError
// (adErrInvalidConnection) for null.
ConnectionObject& ConnectionObjectOf(_Connection* connection);

} // namespace platform::ado
