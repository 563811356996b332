#include "platform/ado/command.h"

#include "platform/ado/ado_error.h"
#include "platform/ado/ado_objects.h"
#include "platform/ado/command_object.h"
#include "platform/ado/connection_object.h"
#include "platform/ado/recordset_object.h"
#include "platform/ado/unicode_text.h"
#include "platform/ado/value_conversion.h"
#include "platform/com/safearray.h"
#include "platform/dbserver/personality.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/statement_run.h"

namespace platform::ado {

namespace {

constexpr const char* kSource = "ADODB.Command";

using platform::dbserver::Condition;
using platform::dbserver::SqlValue;

bool TakesInput(LONG direction) {
    return direction == adParamInput || direction == adParamInputOutput ||
           direction == adParamUnknown;
}

bool GivesOutput(LONG direction) {
    return direction == adParamOutput || direction == adParamInputOutput;
}

void SetRecordsAffected(VARIANT* recordsAffected, std::int64_t count) {
    if (!recordsAffected)
        return;
    VariantClear(recordsAffected);
    recordsAffected->vt = VT_I4;
    recordsAffected->lVal = static_cast<LONG>(count);
}

// Keeps the command's timeout on the connection while the command runs.
class TimeoutScope {
public:
    TimeoutScope(ConnectionObject& connection, LONG seconds) : m_connection(connection) {
        m_connection.UseTimeout(seconds);
    }
    ~TimeoutScope() { m_connection.UseTimeout(-1); }

private:
    ConnectionObject& m_connection;
};

} // namespace

CommandObject::CommandObject() : m_parameters(new ParametersObject(this)) {}

CommandObject::~CommandObject() {
    m_parameters->Detach();
}

HRESULT CommandObject::get_ActiveConnection(_Connection** connection) {
    return m_connection.CopyTo(connection);
}

HRESULT CommandObject::putref_ActiveConnection(_Connection* connection) {
    m_connection = connection;
    m_procedure_name.clear();
    return S_OK;
}

HRESULT CommandObject::get_CommandText(BSTR* text) {
    if (!text)
        return E_POINTER;
    *text = Utf8ToBstr(m_text);
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CommandObject::put_CommandText(BSTR text) {
    m_text = BstrToUtf8(text);
    return S_OK;
}

HRESULT CommandObject::get_CommandType(LONG* type) {
    if (!type)
        return E_POINTER;
    *type = m_type;
    return S_OK;
}

HRESULT CommandObject::put_CommandType(LONG type) {
    switch (type) {
    case adCmdUnspecified:
    case adCmdText:
    case adCmdTable:
    case adCmdStoredProc:
    case adCmdUnknown:
    case adCmdTableDirect:
        m_type = type;
        return S_OK;
    default:
        return ResultOfAdoError(adErrInvalidArgument, kSource);
    }
}

HRESULT CommandObject::get_CommandTimeout(LONG* seconds) {
    if (!seconds)
        return E_POINTER;
    *seconds = m_timeout;
    return S_OK;
}

HRESULT CommandObject::put_CommandTimeout(LONG seconds) {
    if (seconds < 0)
        return ResultOfAdoError(adErrInvalidArgument, kSource);
    m_timeout = seconds;
    return S_OK;
}

HRESULT CommandObject::get_Prepared(VARIANT_BOOL* prepared) {
    if (!prepared)
        return E_POINTER;
    *prepared = m_prepared;
    return S_OK;
}

HRESULT CommandObject::put_Prepared(VARIANT_BOOL prepared) {
    // Every statement is prepared once per connection and text; the flag is only kept.
    m_prepared = prepared;
    return S_OK;
}

HRESULT CommandObject::get_Parameters(Parameters** parameters) {
    if (!parameters)
        return E_POINTER;
    *parameters = m_parameters;
    (*parameters)->AddRef();
    return S_OK;
}

HRESULT CommandObject::raw_CreateParameter(BSTR name, LONG type, LONG direction, LONG size,
                                           VARIANT value, _Parameter** parameter) {
    if (!parameter)
        return E_POINTER;
    if (direction < adParamUnknown || direction > adParamReturnValue || size < 0)
        return ResultOfAdoError(adErrInvalidArgument, kSource);
    CComPtr<ParameterObject> created(new ParameterObject());
    created->Describe(BstrToUtf8(name), static_cast<DataTypeEnum>(type), direction, size, 0, 0);
    if (FAILED(created->value().Copy(&value)))
        return ResultOfAdoError(adErrDataConversion, kSource);
    *parameter = created.Detach();
    return S_OK;
}

HRESULT CommandObject::raw_Execute(VARIANT* recordsAffected, VARIANT* parameters, LONG options,
                                   _Recordset** recordset) {
    if (recordset)
        *recordset = nullptr;
    if (!m_connection)
        return ResultOfAdoError(adErrInvalidConnection, kSource);
    try {
        TakeArrayValues(parameters);
        Execute(recordsAffected, options, recordset);
        return S_OK;
    } catch (...) {
        return ResultOfCurrentException(ConnectionObjectOf(m_connection).Context(kSource));
    }
}

HRESULT CommandObject::RefreshParameters() {
    if (!m_connection)
        return ResultOfAdoError(adErrInvalidConnection, kSource);
    try {
        if (m_type != adCmdStoredProc)
            return S_OK;
        m_procedure_name.clear(); // read the catalogue again
        const platform::dbserver::ProcedureDeclaration& procedure = Procedure();
        std::vector<CComPtr<ParameterObject>> items;
        CComPtr<ParameterObject> result(new ParameterObject());
        if (const auto& declared = procedure.return_value) // a function's own return value
            result->Describe(declared->name, static_cast<DataTypeEnum>(declared->ado_type),
                             adParamReturnValue, declared->size,
                             static_cast<BYTE>(declared->precision),
                             static_cast<BYTE>(declared->scale));
        else
            result->Describe("@RETURN_VALUE", adInteger, adParamReturnValue, 0, 10, 0);
        items.push_back(result);
        for (const auto& declared : procedure.parameters) {
            CComPtr<ParameterObject> parameter(new ParameterObject());
            parameter->Describe(declared.name, static_cast<DataTypeEnum>(declared.ado_type),
                                declared.direction, declared.size,
                                static_cast<BYTE>(declared.precision),
                                static_cast<BYTE>(declared.scale));
            items.push_back(parameter);
        }
        m_parameters->items() = std::move(items);
        return S_OK;
    } catch (...) {
        return ResultOfCurrentException(ConnectionObjectOf(m_connection).Context(kSource));
    }
}

ConnectionObject& CommandObject::Connection() {
    return ConnectionObjectOf(m_connection);
}

const platform::dbserver::ProcedureDeclaration& CommandObject::Procedure() {
    if (m_procedure_name != m_text || m_text.empty()) {
        m_procedure = Connection().Server().FindProcedure(m_text);
        m_procedure_name = m_text;
    }
    return m_procedure;
}

void CommandObject::TakeArrayValues(const VARIANT* values) {
    if (!values || values->vt == VT_EMPTY || values->vt == VT_ERROR)
        return;
    if (values->vt != (VT_ARRAY | VT_VARIANT) || !values->parray)
        throw AdoError(adErrInvalidArgument);
    LONG low = 0, high = -1;
    SafeArrayGetLBound(values->parray, 1, &low);
    SafeArrayGetUBound(values->parray, 1, &high);
    size_t next = 0;
    auto& items = m_parameters->items();
    for (LONG i = low; i <= high; ++i) {
        while (next < items.size() && !TakesInput(items[next]->direction()))
            ++next;
        if (next >= items.size())
            throw AdoError(adErrInvalidArgument);
        CComVariant element;
        LONG index = i;
        SafeArrayGetElement(values->parray, &index, &element);
        items[next++]->value() = element;
    }
}

// The values of the parameters for the server: the inputs in order; for a procedure also a NULL
// for each output-only parameter, so that values and declared parameters line up.
void CommandObject::CollectInputs(bool for_procedure) {
    const platform::dbserver::Personality& personality = Connection().Server().personality();
    const auto& items = m_parameters->items();
    m_values.resize(items.size());
    size_t count = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const ParameterObject& parameter = *items[i];
        const LONG direction = parameter.direction();
        if (direction == adParamReturnValue || (!for_procedure && !TakesInput(direction)))
            continue;
        SqlValue& value = m_values[count++];
        if (!TakesInput(direction)) {
            value = SqlValue();
            continue;
        }
        const ParameterShape shape{parameter.name(),      i,
                                   parameter.type(),      parameter.size(),
                                   parameter.precision(), parameter.scale()};
        const VARIANT& given = parameter.value();
        if (given.vt == VT_EMPTY)
            throw personality.Raise(Condition::MissingParameterValue, ParameterName(shape));
        value = ParameterToServer(given, shape, personality);
    }
    m_values.resize(count);
}

void CommandObject::Execute(VARIANT* recordsAffected, LONG options, _Recordset** recordset) {
    const bool no_records = options != adOptionUnspecified && (options & adExecuteNoRecords);
    LONG type = options == adOptionUnspecified ? 0 : (options & ~adExecuteNoRecords);
    type = type && type != adCmdUnknown ? CommandTypeOf(type) : m_type;
    ConnectionObject& connection = Connection();
    TimeoutScope timeout(connection, m_timeout);
    if (type == adCmdStoredProc) {
        ExecuteProcedure(recordsAffected, no_records, recordset);
        return;
    }
    CollectInputs(false);
    std::string storage;
    const std::string_view text = StatementText(m_text, type, storage);
    if (!recordset || no_records) {
        const platform::dbserver::StatementRun run(connection.Server(), text, m_values);
        SetRecordsAffected(recordsAffected, run.records_affected());
        return;
    }
    auto run =
        std::make_unique<platform::dbserver::StatementRun>(connection.Server(), text, m_values);
    SetRecordsAffected(recordsAffected, run->records_affected());
    *recordset = NewRecordset(connection, std::move(run));
}

void CommandObject::ExecuteProcedure(VARIANT* recordsAffected, bool no_records,
                                     _Recordset** recordset) {
    platform::dbserver::ServerConnection& server = Connection().Server();
    const platform::dbserver::ProcedureDeclaration& procedure = Procedure();
    CollectInputs(true);
    SqlValue function_result;
    const int result = server.CallProcedure(procedure, m_values, &function_result);
    Connection().KeepProcedureMessages();
    size_t next = 0;
    for (const CComPtr<ParameterObject>& parameter : m_parameters->items()) {
        const LONG direction = parameter->direction();
        if (direction == adParamReturnValue && procedure.return_value) {
            CComVariant value;
            ServerToVariant(function_result, parameter->type(), parameter->scale(), &value);
            parameter->value() = value;
            continue;
        }
        if (direction == adParamReturnValue) {
            parameter->value() = CComVariant(static_cast<LONG>(result));
            continue;
        }
        const size_t position = next++;
        if (!GivesOutput(direction) || position >= m_values.size())
            continue;
        CComVariant output;
        ServerToVariant(m_values[position], parameter->type(), parameter->scale(), &output);
        parameter->value() = output;
    }
    SetRecordsAffected(recordsAffected, -1);
    if (recordset && !no_records)
        *recordset = NewClosedRecordset();
}

_Command* NewCommand() {
    _Command* command = new CommandObject();
    command->AddRef();
    return command;
}

} // namespace platform::ado

AdoPtr<_Connection> _Command::GetActiveConnection() {
    AdoPtr<_Connection> connection;
    platform::ado::Check(get_ActiveConnection(&connection));
    return connection;
}

void _Command::PutRefActiveConnection(_Connection* connection) {
    platform::ado::Check(putref_ActiveConnection(connection));
}

CComBSTR _Command::GetCommandText() {
    CComBSTR text;
    platform::ado::Check(get_CommandText(&text));
    return text;
}

void _Command::PutCommandText(BSTR text) {
    platform::ado::Check(put_CommandText(text));
}

LONG _Command::GetCommandType() {
    LONG type = 0;
    platform::ado::Check(get_CommandType(&type));
    return type;
}

void _Command::PutCommandType(LONG type) {
    platform::ado::Check(put_CommandType(type));
}

LONG _Command::GetCommandTimeout() {
    LONG seconds = 0;
    platform::ado::Check(get_CommandTimeout(&seconds));
    return seconds;
}

void _Command::PutCommandTimeout(LONG seconds) {
    platform::ado::Check(put_CommandTimeout(seconds));
}

VARIANT_BOOL _Command::GetPrepared() {
    VARIANT_BOOL prepared = VARIANT_FALSE;
    platform::ado::Check(get_Prepared(&prepared));
    return prepared;
}

void _Command::PutPrepared(VARIANT_BOOL prepared) {
    platform::ado::Check(put_Prepared(prepared));
}

ParametersPtr _Command::GetParameters() {
    ParametersPtr parameters;
    platform::ado::Check(get_Parameters(&parameters));
    return parameters;
}

_ParameterPtr _Command::CreateParameter(BSTR name, LONG type, LONG direction, LONG size,
                                        const VARIANT& value) {
    _ParameterPtr parameter;
    platform::ado::Check(raw_CreateParameter(name, type, direction, size, value, &parameter));
    return parameter;
}

_RecordsetPtr _Command::Execute(VARIANT* recordsAffected, VARIANT* parameters, LONG options) {
    _RecordsetPtr recordset;
    platform::ado::Check(raw_Execute(recordsAffected, parameters, options, &recordset));
    return recordset;
}
