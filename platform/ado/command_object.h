#pragma once
// The implementation of the ADO Command, as its Parameters collection reaches it (Refresh asks
// the command's connection for the procedure's parameters). Used by one thread at a time.

#include "platform/ado/command.h"
#include "platform/ado/parameter_object.h"
#include "platform/com/com_object.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/sql_value.h"

#include <string>
#include <vector>

namespace platform::ado {

class ConnectionObject;

class CommandObject : public platform::com::ComObject<CommandObject, _Command> {
public:
    CommandObject();

    HRESULT get_ActiveConnection(_Connection** connection) override;
    HRESULT putref_ActiveConnection(_Connection* connection) override;
    HRESULT get_CommandText(BSTR* text) override;
    HRESULT put_CommandText(BSTR text) override;
    HRESULT get_CommandType(LONG* type) override;
    HRESULT put_CommandType(LONG type) override;
    HRESULT get_CommandTimeout(LONG* seconds) override;
    HRESULT put_CommandTimeout(LONG seconds) override;
    HRESULT get_Prepared(VARIANT_BOOL* prepared) override;
    HRESULT put_Prepared(VARIANT_BOOL prepared) override;
    HRESULT get_Parameters(Parameters** parameters) override;
    HRESULT raw_CreateParameter(BSTR name, LONG type, LONG direction, LONG size, VARIANT value,
                                _Parameter** parameter) override;
    [[nodiscard]] HRESULT raw_Execute(VARIANT* recordsAffected, VARIANT* parameters, LONG options,
                                      _Recordset** recordset) override;

    // Fills the Parameters collection with the stored procedure's parameters, the return value
    // first; a command of another type keeps its collection.
    HRESULT RefreshParameters();

private:
    ~CommandObject() override;

    ConnectionObject& Connection();
    const platform::dbserver::ProcedureDeclaration& Procedure();
    void TakeArrayValues(const VARIANT* values);
    void CollectInputs(bool for_procedure);
    void Execute(VARIANT* recordsAffected, LONG options, _Recordset** recordset);
    void ExecuteProcedure(VARIANT* recordsAffected, bool no_records, _Recordset** recordset);

    CComPtr<_Connection> m_connection;
    std::string m_text; // UTF-8
    LONG m_type = adCmdUnknown;
    LONG m_timeout = 30;
    VARIANT_BOOL m_prepared = VARIANT_FALSE;
    CComPtr<ParametersObject> m_parameters;
    // The values handed to the server, kept to reuse their storage from run to run.
    std::vector<platform::dbserver::SqlValue> m_values;
    // The declaration of the procedure m_procedure_name, read once per name.
    std::string m_procedure_name;
    platform::dbserver::ProcedureDeclaration m_procedure;
};

} // namespace platform::ado
