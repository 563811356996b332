// The MS SQL dialect's operations that run statements on the server: the statement list of a
// record write (staged in DML_TEMP and run by the server procedure qel_dml_exec, which commits
// the list as one unit) and the free commands of scripts, statements or procedure calls.
#include "database/mssql_connection.h"

#include "base/error_log.h"
#include "base/thread_failures.h"
#include "database/db_trace.h"
#include "database/db_trace_mask.h"
#include "database/dml_stmt_list.h"
#include "database/remote_db_utils.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "database/write_notifications.h"
#include "interfaces/session.h"
#include "platform/ado/errors.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "script/qel_token.h"

#include <cstdio>
#include <set>

namespace {

constexpr int kTraceStatements = 0x1;
// qel_dml_exec's answer for an update that found its row changed or gone: no refusal.
constexpr HRESULT kLostUpdate = 50002;

// The words a statement begins with, as opposed to the name of a procedure; built by the
// process's static initialisation and only read afterwards.
std::set<std::string> BuildMSSqlStatementKeywords() {
    return {"ALTER", "BACKUP",   "BULK",   "CREATE", "DROP",    "DBCC",
            "EXEC",  "EXECUTE",  "GRANT",  "RENAME", "RESTORE", "REVOKE",
            "SET",   "TRUNCATE", "DELETE", "INSERT", "UPDATE",  "SELECT"};
}

const std::set<std::string> MSSqlStatementKeywords = BuildMSSqlStatementKeywords();

bool Traces(ISession* session) {
    return session && (session->GetDBTraceFlags() & kTraceStatements);
}

// The label of a list of the write kind: what qel_dml_exec is told it runs.
const char* ListLabel(int kind) {
    switch (kind) {
    case CDMLStmtItem::kInsert:
        return "INSERT";
    case CDMLStmtItem::kDelete:
        return "DELETE";
    default:
        return "UPDATE";
    }
}

const char* StagedAction(int action) {
    switch (action) {
    case CDMLStmtItem::kInsert:
        return ",'INSERT'";
    case CDMLStmtItem::kUpdate:
        return ",'UPDATE'";
    default:
        return ",'DELETE'";
    }
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void TrimRight(std::string& text) {
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.pop_back();
}

// The text a procedure call "name(arguments)" or "name arguments" runs as: the name as written,
// one blank and the arguments without their brackets, the form the server takes. The stream
// stands on the token after the name.
std::string ProcedureText(const CRemoteDBUtils& name, QEL_TOKEN& stream) {
    std::string arguments = stream.current();
    if (stream.length() == 1 && arguments[0] == '(') {
        TrimRight(arguments);
        arguments =
            arguments.size() >= 2 ? arguments.substr(1, arguments.size() - 2) : std::string();
        TrimRight(arguments);
    }
    return name.GetRest() + " " + arguments;
}

// The ADO connection of the handle; a handle that could not connect has none.
_Connection* AdoConnection(CVantrelConnection* caller) {
    _Connection* connection = caller->GetADOConnection();
    if (connection == nullptr)
        _com_issue_error(E_POINTER);
    return connection;
}

// Runs a statement text without records; returns the rows it affected when asked to count them.
LONG RunText(CVantrelConnection* caller, const std::string& statement, bool count) {
    _Connection* connection = AdoConnection(caller);
    const CComBSTR text{std::string_view(statement)};
    if (!count) {
        connection->Execute(text, nullptr, adCmdText | adExecuteNoRecords);
        return -1;
    }
    CComVariant affected;
    connection->Execute(text, &affected, adCmdText | adExecuteNoRecords);
    CComVariant number;
    return SUCCEEDED(number.ChangeType(VT_I4, &affected)) ? number.lVal : -1;
}

// The native error number that qel_dml_exec handed back as text: the decimal number at its
// start, or E_FAIL for a text that begins with none.
HRESULT NativeNumberOf(const std::string& text) {
    size_t i = 0;
    int number = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && number < 100000000)
        number = number * 10 + (text[i++] - '0');
    return i == 0 ? E_FAIL : number;
}

// The server's reason for refusing the staged statements: the description of the connection's
// first error, which the procedure's message left there; empty when it gave none (a lost update
// answers its number alone).
std::string RefusalReason(CVantrelConnection* caller) {
    try {
        _Connection* connection = caller->GetADOConnection();
        if (connection == nullptr || connection->GetState() != adStateOpen)
            return "";
        ErrorsPtr errors = connection->GetErrors();
        if (errors == nullptr || errors->GetCount() == 0)
            return "";
        return errors->GetItem(CComVariant(0L))->GetDescription().ToAnsi();
    } catch (...) {
        return "";
    }
}

} // namespace

bool CMSSqlConnection::IsStatementKeyword(const std::string& word) {
    return MSSqlStatementKeywords.count(database::UpperAscii(word)) != 0;
}

HRESULT CMSSqlConnection::RecordDMLTemp(CVantrelConnection* caller, BSTR baseTable, BSTR keyWhere,
                                        BSTR statement, int action, int spid) {
    ISession* session = caller ? caller->GetUser() : nullptr;
    const bool trace = Traces(session);
    std::string staging;
    try {
        // Every text goes into its own literal with its quotes doubled, the table name too.
        staging = "insert into DML_TEMP values ('" +
                  database::QuoteLiteral(platform::com::BstrToAnsi(statement)) + ";'," +
                  std::to_string(spid) + StagedAction(action) + ",'" +
                  database::QuoteLiteral(platform::com::BstrToAnsi(baseTable)) + "','" +
                  ReplaceSingleQuotes(keyWhere).ToAnsi() + "');";
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        if (trace) {
            DBTrace(staging);
            DBTrace("Trying to insert into DML_TEMP");
            const LONG affected = RunText(caller, staging, true);
            DBTrace(affected == 1 ? "Insert in DML_TEMP successfull"
                                  : "Insert in DML_TEMP NOT successfull");
        } else {
            RunText(caller, staging, false);
        }
        return S_OK;
    } catch (...) {
        // The staged statement may write a password: the log shows it masked as the trace does.
        dw_errplog(2074, "Can't execute %s\n", database::MaskPasswordValues(staging).c_str());
        if (trace)
            DBTrace("Insert in DML_TEMP NOT successfull");
        throw;
    }
}

HRESULT CMSSqlConnection::ExecuteStmtList(CVantrelConnection* caller, const CDMLStmtList& list) {
    HRESULT result = E_FAIL;
    if (list.GetCount() == 0)
        return 0;
    if (caller == nullptr)
        return E_FAIL;
    ISession* session = caller->GetUser();
    const int spid = GetSessionID(session, caller->GetADOConnection());
    if (spid < 0 || !GetDMLObjectsFlag())
        return E_FAIL;
    const char* label = ListLabel(list.GetKind());
    const bool trace = Traces(session);

    // The rows a failed list of this server process left behind go first; those of other
    // processes are never touched.
    const std::string purge = "DELETE FROM DML_TEMP WHERE SPID=" + std::to_string(spid);
    const LONG purged = RunText(caller, purge, trace);
    if (trace) {
        char line[160];
        std::snprintf(line, sizeof line, "%s: delete from DML_Temp affected %ld Records", label,
                      static_cast<long>(purged));
        DBTrace(line);
    }

    for (int i = 0; i < list.GetCount(); ++i) {
        const CDMLStmtItem& item = list.GetItem(i);
        const CComBSTR table(static_cast<UINT>(item.GetTable().size()), item.GetTable().data());
        const CComBSTR key(static_cast<UINT>(item.GetKeyWhere().size()), item.GetKeyWhere().data());
        const CComBSTR statement(static_cast<UINT>(item.GetStatement().size()),
                                 item.GetStatement().data());
        result = RecordDMLTemp(caller, table, key, statement, item.GetKind(), spid);
        // Queued before the server runs the list; they stay queued whatever its outcome.
        database::QueueNotifications(session, item);
    }

    char call[64];
    std::snprintf(call, sizeof call, "qel_dml_exec(%d,%s)", spid, label);
    CComBSTR answer(u"");
    try {
        result =
            CConnectionBase::ExecuteStoredProc(caller, CComBSTR(std::string_view(call)), answer);
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2071);
        result = E_FAIL;
    } catch (long) {
        if (session)
            session->ReportErrorInfo(2071);
        result = E_FAIL;
    } catch (...) {
        dw_errplog(2071, "Can't Execute qel_dml_exec(%d,%s)", spid, label);
        result = E_FAIL;
    }
    const std::string answerText = answer.ToAnsi();
    if (answerText.empty())
        dw_errplog(2100, "Error executing qel_dml_exec: Returnvalue is empty");
    if (trace)
        DBTrace(std::string(call) + " successfull, errorcode=" + answerText);
    if (answerText == "0")
        return 0;
    if (trace) {
        char line[160];
        std::snprintf(line, sizeof line, "%s not successful: Native Error-Code: %.100s", label,
                      answerText.c_str());
        DBTrace(line);
    }
    if (answerText.empty())
        return result != 0 ? result : E_FAIL;
    // A refusal is in the database error log with the server's reason, as a statement that
    // fails on the connection itself is, and it is a database failure of the thread's step as
    // that one is: a shell line ends after it. A lost update is the write's own answer.
    const HRESULT native = NativeNumberOf(answerText);
    if (native != kLostUpdate)
        base::CountThreadFailure();
    if (const std::string reason = RefusalReason(caller); !reason.empty())
        dw_errplog(2071, "%s refused the statements: native error %s: %s", call, answerText.c_str(),
                   reason.c_str());
    return native;
}

HRESULT CMSSqlConnection::ExecuteSQLCommand(CVantrelConnection* caller, BSTR command) {
    static constexpr ScriptCommandDialect kDialect = {0, IsStatementKeyword, ProcedureText, false};
    return RunScriptCommand(caller, command, kDialect);
}
