/*
 * Wraps an ADO command, with helpers that create its parameters and move values in and out of
 * them. Create ties the command to a connection and must succeed before Execute; failures surface
 * as a thrown long, except in CreateCommandOn, which returns its HRESULT.
 */
#include "database/ado_command.h"

#include "base/hresult_check.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"

CADOCommand::CADOCommand(BSTR text) : m_commandText(text) {}

CADOCommand::CADOCommand() = default;

CADOCommand::~CADOCommand() = default;

void CADOCommand::Create(_Connection* connection, LONG type, BSTR text) {
    // Cleared first and set again only as the last step, so a Create that throws halfway leaves a
    // command that Execute refuses, even if an earlier Create had succeeded.
    m_prepared = false;
    HResultCheck hr;
    hr = database::CreateCommandOn(connection, m_command);
    hr = m_command->put_CommandType(type);
    hr = m_command->put_CommandText(text);
    m_prepared = true;
}

void CADOCommand::Execute(VARIANT* recordsAffected, VARIANT* parameters, LONG options,
                          _Recordset** recordset) {
    if (!m_prepared)
        throw static_cast<long>(E_FAIL);
    HResultCheck hr;
    hr = m_command->raw_Execute(recordsAffected, parameters, options, recordset);
}

namespace database {

HRESULT CreateCommandOn(_Connection* connection, _CommandPtr& command) {
    HRESULT hr = command.CreateInstance("ADODB.Command");
    // Without a connection the bare command is returned as a success, with ADO's default timeout.
    if (FAILED(hr) || connection == nullptr)
        return hr;
    // An ADO command does not inherit the connection's CommandTimeout, so it is copied; otherwise
    // a limit set on the connection would not apply here.
    LONG seconds = 0;
    if (FAILED(hr = connection->get_CommandTimeout(&seconds)))
        return hr;
    if (FAILED(hr = command->put_CommandTimeout(seconds)))
        return hr;
    // Assigns the open connection object itself, so the command runs in that session and within
    // its transaction.
    return command->putref_ActiveConnection(connection);
}

namespace {

_Parameter* Created(_Parameter* parameter) {
    if (parameter == nullptr)
        throw static_cast<long>(E_POINTER);
    return parameter;
}

void Put(_Parameter* parameter, const VARIANT& value) {
    HResultCheck hr;
    hr = Created(parameter)->put_Value(value);
}

// get_Value delivers whatever type the provider chose; the conversion makes the dblVal or lVal
// that the callers read the valid member.
CComVariant Converted(_Parameter* parameter, VARTYPE type) {
    CComVariant value;
    HResultCheck hr;
    hr = Created(parameter)->get_Value(&value);
    hr = value.ChangeType(type);
    return value;
}

} // namespace

_ParameterPtr CreateCommandParameter(_Command* command, BSTR name, LONG type, LONG direction,
                                     LONG size) {
    if (command == nullptr)
        throw static_cast<long>(E_POINTER);
    _ParameterPtr parameter;
    HResultCheck hr;
    hr = command->raw_CreateParameter(name, type, direction, size, CComVariant(), &parameter);
    ParametersPtr parameters;
    hr = command->get_Parameters(&parameters);
    // ADO does not add a created parameter to the command by itself. Parameters bound by position
    // must be created in the order of their markers.
    hr = parameters->raw_Append(parameter);
    return parameter;
}

void SetParameterNumber(_Parameter* parameter, double value) {
    Put(parameter, CComVariant(value));
}

void SetParameterNumber(_Parameter* parameter, LONG value) {
    Put(parameter, CComVariant(value));
}

void SetParameterText(_Parameter* parameter, const std::string& text, bool emptyAsNull) {
    // NULL and the empty text are different values to the database; the caller chooses which one
    // an empty string becomes.
    if (emptyAsNull && text.empty()) {
        VARIANT null;
        VariantInit(&null);
        null.vt = VT_NULL;
        Put(parameter, null);
        return;
    }
    Put(parameter, CComVariant(std::string_view(text)));
}

double ParameterAsDouble(_Parameter* parameter) {
    return Converted(parameter, VT_R8).dblVal;
}

LONG ParameterAsLong(_Parameter* parameter) {
    return Converted(parameter, VT_I4).lVal;
}

} // namespace database
