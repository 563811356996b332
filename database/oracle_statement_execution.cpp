// The Oracle dialect's operations that run statements: the statement list of a record write in
// one transaction, free statements (procedure calls made into CALL statements), and the system's
// Oracle functions called with the parameters the server describes.
#include "database/oracle_connection.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "base/text_scan.h"
#include "database/ado_command.h"
#include "database/db_trace.h"
#include "database/dml_stmt_list.h"
#include "database/integer_parameter.h"
#include "database/remote_db_utils.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "database/write_notifications.h"
#include "interfaces/session.h"
#include "platform/ado/command.h"
#include "platform/ado/parameter.h"
#include "platform/com/code_page.h"
#include "platform/os/debug_output.h"
#include "script/qel_token.h"

#include <set>
#include <vector>

namespace {

// The words an Oracle statement begins with; built by the process's static initialisation and
// only read afterwards.
const std::set<std::string> kStatementKeywords = {
    "ALTER",  "ANALYZE", "ASSOCIATE", "AUDIT",  "COMMENT", "CREATE",   "DISASSOCIATE",
    "DROP",   "GRANT",   "NOAUDIT",   "RENAME", "REVOKE",  "TRUNCATE", "CALL",
    "DELETE", "EXPLAIN", "INSERT",    "LOCK",   "SELECT",  "UPDATE"};

// An update's check of the original values found no row: the record was changed or deleted by
// someone else. The system's own error number, which MapNativeError turns into its code.
constexpr HRESULT kLostUpdate = 50002;

// The error-log code of the messages about a missing command or parameter.
constexpr int kInternalErrorCode = static_cast<int>(0xDEADBEEF);

bool IsBlank(char c) {
    return c == ' ';
}

std::string TrimmedBlanks(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A call text "name(item0, item1, ...)": the name before the first "(" and the items up to the
// first ")", each with blanks removed at both ends. A text without "(" is refused with E_FAIL.
struct CallText {
    std::string name;
    std::vector<std::string> items;

    // Item i, or an empty text when the call has fewer items.
    std::string Item(size_t i) const { return i < items.size() ? items[i] : std::string(); }
};

CallText ReadCallText(const std::string& call) {
    const size_t open = call.find('(');
    if (open == std::string::npos)
        throw static_cast<long>(E_FAIL);
    CallText parsed;
    parsed.name = TrimmedBlanks(call.substr(0, open));
    const size_t close = call.find(')', open);
    const std::string inside =
        call.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    for (size_t start = 0;;) {
        const size_t comma = inside.find(',', start);
        parsed.items.push_back(TrimmedBlanks(inside.substr(start, comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parsed;
}

// A new stored-procedure command of its own for the procedure on the caller's connection. A
// command that cannot be created is logged; its first use then raises.
_CommandPtr ProcedureCommand(CVantrelConnection* caller, const std::string& fullName) {
    _CommandPtr command;
    if (FAILED(database::CreateCommandOn(caller->GetADOConnection(), command)))
        errplog(kInternalErrorCode, "OracleConnection Error: CreateInstance() %d", 1137);
    command->PutCommandText(CComBSTR(std::string_view(fullName)));
    command->PutCommandType(adCmdStoredProc);
    return command;
}

// Asks the server to describe the procedure's parameters; returns their count.
LONG RefreshParameters(const _CommandPtr& command) {
    ParametersPtr parameters = command->GetParameters();
    HResultCheck hr;
    hr = parameters->Refresh();
    return parameters->GetCount();
}

// Parameter i of the command; a parameter that cannot be looked up is logged with the message
// and the number and comes back empty, so that its first use raises.
_ParameterPtr ParameterAt(const _CommandPtr& command, LONG i, const char* message, int number) {
    _ParameterPtr parameter;
    if (FAILED(command->GetParameters()->get_Item(CComVariant(i), &parameter))) {
        errplog(kInternalErrorCode, message, number);
        parameter.Release();
    }
    return parameter;
}

const char* DirectionName(LONG direction) {
    switch (direction) {
    case adParamInput:
        return "IN ";
    case adParamInputOutput:
        return "INOUT ";
    case adParamOutput:
        return "OUT ";
    case adParamReturnValue:
        return "RETVAL ";
    }
    return "??? ";
}

bool IsTextType(LONG type) {
    return type == adVarChar || type == adVarWChar;
}

// One parameter of the call description: its value (quoted for texts) and, in a comment, its
// direction and type.
std::string DescribeParameter(_Parameter* parameter) {
    const LONG type = parameter->GetType();
    const CComVariant value = parameter->GetValue();
    std::string text = "(null)";
    if (value.vt != VT_NULL && value.vt != VT_EMPTY)
        text = database::ValueText(value);
    if (type == adVarNumeric)
        if (const size_t comma = text.find(','); comma != std::string::npos)
            text[comma] = '.';
    const char* quote = IsTextType(type) ? "'" : "";
    std::string description =
        quote + text + quote + "/* " + DirectionName(parameter->GetDirection());
    if (type == adVarNumeric)
        description += "NUMBER ";
    else if (IsTextType(type))
        description += "STRING ";
    else
        description += "type=" + std::to_string(type) + " ";
    return description + "*/";
}

CComBSTR Wide(const std::u16string& text) {
    return CComBSTR(static_cast<UINT>(text.size()), text.data());
}

// The number of records the statement affected. Read in full: a 16-bit reading would take a
// statement of 65536 rows for one that hit none.
LONG RunCounted(_Connection* connection, const std::u16string& statement) {
    if (connection == nullptr)
        _com_issue_error(E_POINTER);
    CComVariant affected;
    connection->Execute(Wide(statement), &affected, adCmdText | adExecuteNoRecords);
    return database::Converted(affected, VT_I4).lVal;
}

// The CALL statement of a procedure call "name arguments" or "name(arguments)"; the stream
// stands on the token after the name. An opening bracket that is never closed gives no
// arguments at all.
std::string CallStatement(const CRemoteDBUtils& name, QEL_TOKEN& stream) {
    std::string call = "CALL " + name.GetRest();
    if (stream.length() == 1 && *stream.current() == '(') {
        if (const char* group = stream.matchBrackets('(', ')'))
            call += group;
        return call;
    }
    return call + "(" + stream.current() + ")";
}

} // namespace

HRESULT COracleConnection::RecordDMLTemp([[maybe_unused]] CVantrelConnection* caller,
                                         [[maybe_unused]] BSTR baseTable,
                                         [[maybe_unused]] BSTR keyWhere,
                                         [[maybe_unused]] BSTR statement,
                                         [[maybe_unused]] int action, [[maybe_unused]] int spid) {
    // Statement lists always run directly on the connection here.
    return E_FAIL;
}

HRESULT COracleConnection::ExecuteStmtList(CVantrelConnection* caller, const CDMLStmtList& list) {
    if (list.GetCount() == 0)
        return S_OK;
    if (caller == nullptr)
        return E_FAIL;
    ISession* session = caller->GetUser();
    _ConnectionPtr connection = caller->GetADOConnection();
    if (connection->BeginTrans() == 0) {
        dw_errplog(2071, "Error in COracleConnection::ExecuteStmtList(): BeginTrans() failed");
        return E_FAIL;
    }

    HRESULT result = S_OK;
    for (int i = 0; i < list.GetCount() && result == S_OK; ++i) {
        const CDMLStmtItem& item = list.GetItem(i);
        try {
            const std::string line = "\n" + std::to_string(i) + ".item:\t" +
                                     platform::com::WideToAnsi(item.GetStatement()) + "\n\t" +
                                     platform::com::WideToAnsi(item.GetTable()) + "\n\t" +
                                     platform::com::WideToAnsi(item.GetKeyWhere());
            OutputDebugStringA(line.c_str());
            const LONG affected = RunCounted(connection, item.GetStatement());
            result = WriteDMLLog(caller, Wide(item.GetTable()), item.GetKind(),
                                 Wide(item.GetKeyWhere()));
            if (SUCCEEDED(result) && item.GetKind() == CDMLStmtItem::kUpdate && affected < 1)
                result = kLostUpdate;
        } catch (const _com_error& e) {
            if (session)
                session->ReportComError(e, 2071, this);
            result = E_FAIL;
        } catch (long) {
            if (session)
                session->ReportErrorInfo(2071);
            result = E_FAIL;
        } catch (...) {
            dw_errplog(2071, "unhandled exception in COracleConnection::ExecuteStmtList()");
            result = E_FAIL;
        }
        // Queued only for items that took effect; they stay queued after a later rollback.
        if (result == S_OK)
            database::QueueNotifications(session, item);
    }

    if (result == S_OK) {
        try {
            connection->CommitTrans();
        } catch (...) {
            dw_errplog(2072, "unhandled exception in COracleConnection::ExecuteStmtList() calling "
                             "CommitTrans()");
            result = E_FAIL;
        }
    } else {
        try {
            connection->RollbackTrans();
        } catch (...) {
            dw_errplog(2072, "unhandled exception in COracleConnection::ExecuteStmtList() calling "
                             "RollbackTrans()");
        }
    }
    return result;
}

HRESULT COracleConnection::ExecuteSQLCommand(CVantrelConnection* caller, BSTR command) {
    static constexpr ScriptCommandDialect kDialect = {
        QEL_TOKEN::kSingleQuotes,
        [](const std::string& word) { return IsStatementKeyword(word) != 0; }, CallStatement, true};
    return RunScriptCommand(caller, command, kDialect);
}

int COracleConnection::IsStatementKeyword(const std::string& word) {
    return kStatementKeywords.count(database::UpperAscii(word)) ? 1 : 0;
}

HRESULT COracleConnection::ExecuteStoredProc(CVantrelConnection* caller, BSTR callText,
                                             CComBSTR& result) {
    ISession* session = caller ? caller->GetUser() : nullptr;
    try {
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        const CallText call = ReadCallText(platform::com::BstrToAnsi(callText));
        const _CommandPtr command = ProcedureCommand(caller, GetDBUser() + "." + call.name);
        RefreshParameters(command);
        const char* kLookupFailed = "Internal Error, OracleConnection/get_Item! %d";
        ParameterAt(command, 0, kLookupFailed, 1167)->PutValue(CComVariant(u" "));
        ParameterAt(command, 1, kLookupFailed, 1175)
            ->PutValue(CComVariant(StrToDoubleC(call.Item(1).c_str())));
        _ParameterPtr integer = ParameterAt(command, 2, kLookupFailed, 1182);
        integer->PutValue(CComVariant(IntegerParameterValue(
            call.Item(2), integer, 2, u"COracleConnection::ExecuteStoredProc")));
        command->Execute(nullptr, nullptr, adCmdStoredProc);
        const std::string value =
            database::ValueText(ParameterAt(command, 0, kLookupFailed, 1194)->GetValue());
        result = CComBSTR(std::string_view(value));
        return S_OK;
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2094);
    } catch (...) {
        errplog(2094, "Unhandled Exception in COracleConnection::ExecuteStoredProc()");
    }
    return E_FAIL;
}

HRESULT COracleConnection::ExecRecursiveCheckProc(CVantrelConnection* caller, BSTR callText,
                                                  CComBSTR& result) {
    ISession* session = caller ? caller->GetUser() : nullptr;
    std::string lastAction;
    try {
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        const CallText call = ReadCallText(platform::com::BstrToAnsi(callText));
        const std::string fullName = GetDBUser() + "." + call.name;
        lastAction = "Creating Ado-Command";
        const _CommandPtr command = ProcedureCommand(caller, fullName);
        lastAction = "Get Ado-Command-Paramter for " + fullName;
        const LONG count = RefreshParameters(command);

        // Numeric parameters get numbers, all others the texts as written.
        lastAction = "Inserting Ado-Command-Paramter for " + fullName;
        static const int kLookupLines[] = {1323, 1344, 1364, 1384, 1405, 1425};
        for (LONG i = 1; i <= 6; ++i) {
            _ParameterPtr parameter =
                ParameterAt(command, i, "Internal Error, see Line: %d", kLookupLines[i - 1]);
            const bool numeric = parameter->GetType() == adVarNumeric;
            const std::string item = call.Item(static_cast<size_t>(i - 1));
            CComVariant value;
            if (i == 1)
                value = numeric ? CComVariant(0.0) : CComVariant(u" ");
            else if (!numeric)
                value = CComVariant(std::string_view(item));
            else if (i == 6)
                value = CComVariant(IntegerParameterValue(
                    item, parameter, i, u"COracleConnection::ExecRecursiveCheckProc"));
            else
                value = CComVariant(StrToDoubleC(item.c_str()));
            parameter->PutValue(value);
        }

        lastAction = "Calling " + fullName + "(";
        for (LONG i = 1; i < count; ++i) {
            if (i > 1)
                lastAction += ",";
            lastAction +=
                DescribeParameter(ParameterAt(command, i, "In Loop Recursive Error nr: %d", 1453));
        }
        lastAction += ")";
        command->Execute(nullptr, nullptr, adCmdStoredProc);

        lastAction = "extracting retval for " + fullName;
        const std::string value = database::ValueText(
            ParameterAt(command, 0, "Internal Error couldn\xB4t get Result from DB: %d", 1543)
                ->GetValue());
        result = CComBSTR(std::string_view(value));
        return S_OK;
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2094);
        errplog(2094,
                "COM Exeption in COracleConnection::ExecRecursiveCheckProc(). Last Action: %s",
                lastAction.c_str());
    } catch (...) {
        errplog(2094,
                "Unhandled Exeption in COracleConnection::ExecRecursiveCheckProc. Last "
                "Action: %s",
                lastAction.c_str());
    }
    return E_FAIL;
}
