// Stored procedures given as call texts "name(arguments)" and the run of one script command,
// shared by the dialects, and the command error variables that tell scripts how the last
// procedure or command ended.
#include "database/connection_base.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "database/db_trace.h"
#include "database/procedure_call_text.h"
#include "database/remote_db_utils.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "platform/com/error_info.h"
#include "platform/com/safearray.h"
#include "script/qel_token.h"
#include "script/qelenv.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kTraceStatements = 0x1;
// Room of one variable assignment NAME=value; a longer value is cut to fit.
constexpr size_t kAssignmentRoom = 1024;

// ExecuteStoredProcWith passes the vector's data() as a VARIANT array; with a larger CComVariant
// every element after the first would be read from the wrong place.
static_assert(sizeof(CComVariant) == sizeof(VARIANT), "argument values are passed as VARIANTs");

void PutVariable(ISession* session, const char* name, const std::string& value) {
    // Without a session there is no script environment to write to. The check sits here so that
    // callers can pass the session on untested.
    if (session == nullptr)
        return;
    char assignment[kAssignmentRoom];
    // snprintf ends the text within the buffer even when it cuts: Errorlevel= takes 11 of the 1023
    // usable characters and leaves 1012 for the value.
    std::snprintf(assignment, sizeof assignment, "%s=%s", name, value.c_str());
    session->GetEnvironment().put(assignment);
}

// The text of an output value: empty for NULL or no value, a text as it is, any other value
// converted (a value that cannot be converted is thrown as a long).
CComBSTR OutputText(const VARIANT& value) {
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return CComBSTR(u"");
    if (value.vt == VT_BSTR)
        return CComBSTR(SysStringLen(value.bstrVal), value.bstrVal);
    CComVariant text;
    HResultCheck hr;
    hr = text.ChangeType(VT_BSTR, &value);
    return CComBSTR(SysStringLen(text.bstrVal), text.bstrVal);
}

CComVariant OutputElement(SAFEARRAY* values, LONG index) {
    CComVariant element;
    HResultCheck hr;
    // SafeArrayGetElement makes a copy, which element owns and frees, so the returned value does
    // not depend on the array.
    hr = SafeArrayGetElement(values, &index, &element);
    return element;
}

} // namespace

HRESULT CConnectionBase::ExecuteStoredProc(CVantrelConnection* caller, BSTR callText,
                                           CComBSTR& result) {
    if (caller == nullptr)
        return E_FAIL;
    std::string call;
    database::ProcedureCallText parts;
    std::vector<CComVariant> arguments;
    try {
        call = platform::com::BstrToAnsi(callText);
        parts = database::SplitProcedureCall(call);
        for (const std::string& argument : parts.arguments)
            arguments.emplace_back(std::string_view(argument));
    } catch (...) {
        // A call text that cannot be split counts as a procedure that did not run, so Errorlevel
        // gets -1 here as it does in ExecuteStoredProcWith.
        PutVariable(caller->GetUser(), "Errorlevel", "-1");
        errplog(2066, "Unhandled Exception in CConnectionBase::ExecuteStoredProc() %s",
                call.c_str());
        return E_FAIL;
    }
    return ExecuteStoredProcWith(caller, parts.name, arguments, call, result);
}

HRESULT CConnectionBase::ExecuteStoredProcWith(CVantrelConnection* caller, const std::string& name,
                                               const std::vector<CComVariant>& arguments,
                                               const std::string& call, CComBSTR& result) {
    if (caller == nullptr)
        return E_FAIL;
    ISession* session = caller->GetUser();
    // Tells the handlers which side of the database call failed. Before it returns, Errorlevel
    // becomes -1; afterwards they leave Errorlevel alone, so a return value already put there is
    // not overwritten by trouble with the output parameter.
    bool ran = false;
    try {
        // Cleared before the run, so after a success scripts find 00000000 and empty texts, not
        // the error of an earlier command.
        ClearCommandErrorVariables(session);
        if (session && (session->GetDBTraceFlags() & kTraceStatements)) {
            DBTrace("Executing Stored Procedure:");
            DBTrace(name);
            DBTrace(call);
        }

        CComVariant output;
        HResultCheck hr;
        hr = caller->ExecuteWithParameters(CComBSTR(std::string_view(name)), adCmdStoredProc,
                                           arguments.data(), static_cast<int>(arguments.size()),
                                           &output);
        ran = true;

        // The outputs: the return value first, then the output parameters.
        if (output.vt != (VT_ARRAY | VT_VARIANT) || output.parray == nullptr)
            throw static_cast<long>(E_FAIL);
        LONG lower = 0;
        LONG upper = -1;
        hr = SafeArrayGetLBound(output.parray, 1, &lower);
        hr = SafeArrayGetUBound(output.parray, 1, &upper);
        if (upper < lower)
            throw static_cast<long>(E_FAIL);
        const CComBSTR level = OutputText(OutputElement(output.parray, lower));
        PutVariable(session, "Errorlevel", platform::com::BstrToAnsi(level));
        // For outputs 0 and A17, Errorlevel becomes 0 and result A17; further output parameters
        // are not read. A procedure with a return value alone gives that value as result. This is
        // the one place that sets result, so on E_FAIL it keeps what the caller had in it.
        result = upper > lower ? OutputText(OutputElement(output.parray, lower + 1)) : level;
        return S_OK;
    } catch (const _com_error& e) {
        if (!ran)
            PutVariable(session, "Errorlevel", "-1");
        // A _com_error is reported to the script through the variables and not logged here;
        // anything else, such as the long values thrown above, is logged and leaves the variables
        // alone.
        SetCommandErrorVariables(session, e);
    } catch (...) {
        // A procedure that could not run never leaves a script the outcome of an earlier one.
        if (!ran)
            PutVariable(session, "Errorlevel", "-1");
        errplog(2066, "Unhandled Exception in CConnectionBase::ExecuteStoredProc() %s",
                call.c_str());
    }
    return E_FAIL;
}

HRESULT CConnectionBase::ExecRecursiveCheckProc(CVantrelConnection* caller, BSTR callText,
                                                CComBSTR& result) {
    // The qualified call always runs this class's version, even when a derived class overrides
    // ExecuteStoredProc.
    return CConnectionBase::ExecuteStoredProc(caller, callText, result);
}

void CConnectionBase::ClearCommandErrorVariables(ISession* session) {
    PutVariable(session, "CMD_ERROR_NO", "00000000");
    PutVariable(session, "CMD_ERROR_MESSAGE", "");
    PutVariable(session, "CMD_ERROR_SOURCE", "");
    PutVariable(session, "CMD_ERROR_DESCRIPTION", "");
}

void CConnectionBase::SetCommandErrorVariables(ISession* session, const _com_error& error) {
    // This runs inside the callers' catch handlers, where a new exception would escape from them
    // in place of their E_FAIL. The number is put first, so it is there even if reading a text
    // fails.
    try {
        char number[16];
        // The same eight-digit form as the cleared value 00000000: E_FAIL reads 80004005. The step
        // through ULONG keeps a negative code from being widened to more digits.
        std::snprintf(number, sizeof number, "%08lx",
                      static_cast<unsigned long>(static_cast<ULONG>(error.Error())));
        PutVariable(session, "CMD_ERROR_NO", number);
        PutVariable(session, "CMD_ERROR_MESSAGE", error.ErrorMessage());
        PutVariable(session, "CMD_ERROR_SOURCE", error.Source().ToAnsi());
        PutVariable(session, "CMD_ERROR_DESCRIPTION", error.Description().ToAnsi());
    } catch (...) {
        // The variables set so far stay.
    }
}

HRESULT CConnectionBase::RunScriptCommand(CVantrelConnection* caller, BSTR command,
                                          const ScriptCommandDialect& dialect) {
    ISession* session = caller ? caller->GetUser() : nullptr;
    const bool trace = database::TraceMask(session) & kTraceStatements;
    const std::string text = command ? platform::com::BstrToAnsi(command) : std::string();
    try {
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        QEL_TOKEN stream(text.c_str(), static_cast<unsigned>(text.size()), dialect.tokenFlags);
        // Reading the name moves the stream on to the first token behind it, which is where
        // dialect.callText takes over. The name must therefore be read first.
        const CRemoteDBUtils name(&stream, caller->GetDatabaseName().c_str(),
                                  caller->GetServerName().c_str());
        // A name with a part left out ("dbo.p.") is refused before anything runs.
        if (!name.IsComplete())
            throw static_cast<long>(E_INVALIDARG);
        // An owner settles it: dbo.calc is a procedure without a keyword test. A single word is a
        // procedure unless the dialect knows it as a statement keyword, so DELETE FROM t runs as a
        // statement if DELETE is one.
        const bool procedureCall =
            !name.GetOwner().empty() || !dialect.isStatementKeyword(name.GetObjectName());
        const std::string call = procedureCall ? dialect.callText(name, stream) : std::string();
        ClearCommandErrorVariables(session);
        if (trace) {
            DBTrace("Trying to execute SQL Command:");
            DBTrace(text);
            DBTrace(call);
        }
        HResultCheck hr;
        // A plain statement is sent from the original BSTR, not from the ANSI copy used for
        // parsing and tracing, so characters outside the code page survive. A procedure call also
        // goes out as command text, with its arguments inside it and no parameters.
        hr = caller->ExecuteWithParameters(procedureCall ? CComBSTR(std::string_view(call))
                                                         : CComBSTR(SysStringLen(command), command),
                                           adCmdText, nullptr, 0, nullptr);
        if (trace)
            DBTrace("SQL Command succeeded");
        return S_OK;
    } catch (const _com_error& e) {
        SetCommandErrorVariables(session, e);
    } catch (...) {
        if (trace && dialect.traceFailure)
            DBTrace("SQL Command failed");
        // The database's own message of a refused statement, which it left on the thread, belongs
        // in the line; it stays there for the caller.
        std::string reason;
        CComPtr<IErrorInfo> error;
        if (GetErrorInfo(0, &error) == S_OK && error != nullptr) {
            CComBSTR description;
            if (SUCCEEDED(error->GetDescription(&description)) && description.Length() > 0)
                reason = ": " + description.ToAnsi();
            // GetErrorInfo takes the error object off the thread, so it has to be put back by
            // hand.
            SetErrorInfo(0, error);
        }
        errplog(2065, "Unhandled Exception in CConnectionBase::ExecuteSQLCommand(\"%s\")%s",
                text.c_str(), reason.c_str());
    }
    return E_FAIL;
}
