// Statements and stored procedures with parameter values on a handle's own ADO command.
#include "database/vantrel_connection.h"

#include "base/hresult_check.h"
#include "database/db_trace.h"
#include "database/integer_parameter.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "platform/com/error_info.h"
#include "platform/com/safearray.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTraceStatements = 0x1;

// The input's text: a text value as it is, any other value converted; empty when it has none.
std::string InputText(const VARIANT& input) {
    if (input.vt == VT_BSTR)
        return platform::com::BstrToAnsi(input.bstrVal);
    // Converts into a variant of its own, so the caller's input keeps its type and value.
    CComVariant text;
    if (FAILED(text.ChangeType(VT_BSTR, &input)))
        return std::string();
    return platform::com::BstrToAnsi(text.bstrVal);
}

// The 32-bit adInteger is left out because it has its own branch in ExecuteWithParameters. Other
// integer types, such as adSmallInt, match neither and are passed on as given.
bool IsNumericType(LONG type) {
    return type == adNumeric || type == adSingle || type == adDouble || type == adDecimal ||
           type == adVarNumeric;
}

bool IsOutputDirection(LONG direction) {
    return direction == adParamOutput || direction == adParamInputOutput ||
           direction == adParamReturnValue;
}

} // namespace

// Sets up the command, fills its parameters, runs it and gathers the output values into an array.
// COM errors are reported to the session and answered with E_FAIL, but a failing HRESULT assigned
// to hr is not caught here and reaches the caller as an exception.
HRESULT CVantrelConnection::ExecuteWithParameters(BSTR text, int type, const VARIANT* inputs,
                                                  int inputCount, VARIANT* output) {
    try {
        HResultCheck hr;
        // A statement text never runs with the parameters a procedure left behind.
        if (type == adCmdText)
            RenewCommand();
        m_command->PutCommandText(text);
        m_command->PutCommandType(type);

        ParametersPtr parameters;
        hr = m_command->get_Parameters(&parameters);
        // Asks the provider for the procedure's parameters, whose types and directions the loops
        // below rely on.
        if (type != adCmdText)
            hr = parameters->raw_Refresh();
        LONG count = 0;
        hr = parameters->get_Count(&count);

        const bool trace = m_session && (m_session->GetDBTraceFlags() & kTraceStatements);
        // Without an input array there are no inputs, whatever inputCount says.
        const LONG given = inputs ? inputCount : 0;
        // The parameter at 0 gets no input, so inputs[0] goes to parameter 1. With a count of 4
        // and two inputs, parameters 1 and 2 are set and parameter 3 keeps what it has; surplus
        // inputs are ignored.
        for (LONG i = 1; i < count && i - 1 < given; ++i) {
            _ParameterPtr parameter;
            hr = parameters->get_Item(CComVariant(i), &parameter);
            LONG parameterType = adEmpty;
            hr = parameter->get_Type(&parameterType);
            const VARIANT& input = inputs[i - 1];
            const std::string inputText = InputText(input);
            CComVariant value;
            char line[128];
            if (IsNumericType(parameterType)) {
                value = CComVariant(StrToDoubleC(inputText.c_str()));
                if (trace) {
                    std::snprintf(line, sizeof line, "Numeric-Parameter: Value=%f", value.dblVal);
                    DBTrace(line);
                }
            } else if (parameterType == adInteger) {
                value = CComVariant(IntegerParameterValue(
                    inputText, parameter, i, u"CVantrelConnection::ExecuteWithParameters"));
                if (trace) {
                    std::snprintf(line, sizeof line, "Integer-Parameter: Value=%ld",
                                  static_cast<long>(value.lVal));
                    DBTrace(line);
                }
            } else {
                // The input keeps its own variant type here; its text form serves the trace alone.
                hr = value.Copy(&input);
                if (trace)
                    DBTrace("NonNumeric-Parameter: Value=" + inputText);
            }
            hr = parameter->put_Value(value);
        }

        // When the caller wants no output, ADO is told not to build a recordset. For a stored
        // procedure the options are then 4 | 128 = 132, otherwise just 4.
        m_command->Execute(nullptr, nullptr, type | (output ? 0 : adExecuteNoRecords));

        // Output values exist only after the run. With no parameters at all, the caller's output
        // is left untouched.
        if (output && count > 0) {
            std::vector<CComVariant> values;
            // Starts at 0, unlike the input loop, so that a return value is included. The array
            // counts output parameters alone: a return value, an input and an output give two
            // elements, at 0 and 1.
            for (LONG i = 0; i < count; ++i) {
                _ParameterPtr parameter;
                hr = parameters->get_Item(CComVariant(i), &parameter);
                LONG direction = adParamUnknown;
                hr = parameter->get_Direction(&direction);
                if (!IsOutputDirection(direction))
                    continue;
                values.emplace_back();
                hr = parameter->get_Value(&values.back());
            }
            // Frees what the variant held, so the caller must pass an initialised one.
            hr = VariantClear(output);
            SAFEARRAY* array =
                SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
            if (array == nullptr)
                hr = E_OUTOFMEMORY;
            // The array belongs to output before it is filled, so if storing an element fails, the
            // caller's clearing of output still frees it. SafeArrayPutElement stores copies, and
            // the vector frees its own values.
            output->vt = VT_ARRAY | VT_VARIANT;
            output->parray = array;
            for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i)
                hr = SafeArrayPutElement(array, &i, &values[static_cast<size_t>(i)]);
        }
        return S_OK;
    } catch (const _com_error& e) {
        // The database's error goes to the session's report and stays the thread's error, where
        // the caller reads the database's own message.
        CComPtr<IErrorInfo> databaseError;
        // GetErrorInfo takes the error away from the thread, so it is put back at once for the
        // report and once more afterwards, in case reporting replaced it.
        GetErrorInfo(0, &databaseError);
        SetErrorInfo(0, databaseError);
        if (m_session)
            m_session->ReportComError(e, 2400);
        SetErrorInfo(0, databaseError);
        return E_FAIL;
    }
}
