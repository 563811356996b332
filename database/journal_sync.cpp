// The change journal: a run over the DML_LOG rows after an entry's last journal ID, the start of
// the journal at login and the rows the dialects write with their own statement texts, the row of
// a folder reset, and a handle's run over every connection of its session.
#include "database/connection_base.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "database/connection_list.h"
#include "database/db_trace.h"
#include "database/journal_clock.h"
#include "database/journal_row.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTraceStatements = 0x1;
constexpr int kTraceJournal = 0x1000;
constexpr int kActionResetFolders = 4;
// A run hands on rows for about this long; the rest waits for the next run.
constexpr long long kRunBudgetMilliseconds = 1000;

// The action number of a journal row's ACTION text; 0 for a text that names no action.
int ActionNumber(const char* action) {
    static const char* const kActions[] = {"DELETE", "INSERT", "UPDATE", "RESETFOLDERS"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(action, kActions[i]) == 0)
            return i + 1;
    return 0;
}

// Holds an entry's journal lock for one run, also when the run ends with an exception.
class JournalLockGuard {
public:
    explicit JournalLockGuard(CRITICAL_SECTION& lock) : m_lock(lock) {
        EnterCriticalSection(&m_lock);
    }
    ~JournalLockGuard() { LeaveCriticalSection(&m_lock); }
    JournalLockGuard(const JournalLockGuard&) = delete;
    JournalLockGuard& operator=(const JournalLockGuard&) = delete;

private:
    CRITICAL_SECTION& m_lock;
};

} // namespace

std::vector<ADO_BINDING_ENTRY> CSyncRs::GetADOBindingEntries() {
    return {{1, adInteger, &m_ID, sizeof m_ID, &m_IDStatus},
            {2, adVarChar, m_BASETABLE, sizeof m_BASETABLE, &m_BASETABLEStatus},
            {3, adVarChar, m_ACTION, sizeof m_ACTION, &m_ACTIONStatus},
            {4, adVarChar, m_BASE_KEY, sizeof m_BASE_KEY, &m_BASE_KEYStatus}};
}

void CSyncRs::ClearTexts() {
    m_BASETABLE[0] = '\0';
    m_ACTION[0] = '\0';
    m_BASE_KEY[0] = '\0';
}

HRESULT CConnectionBase::DBDataSyncAll(ISession* session) {
    // A database without the record-write objects keeps no journal for this system.
    if (m_dmlObjectsPresent == 0)
        return S_OK;
    if (session == nullptr)
        return E_FAIL;
    _RecordsetPtr records;
    const JournalLockGuard lock(m_journalLock);
    try {
        HResultCheck hr;
        hr = records.CreateInstance("ADODB.Recordset");
        const int traceMask = session->GetDBTraceFlags();
        CDBTraceTimer timer("CConnectionBase::DBDataSyncAll()", "", kTraceJournal, traceMask);

        const std::string query = base::FormatTextF(
            "SELECT ID,BASETABLE,ACTION,BASE_KEY FROM DML_LOG WHERE ID > %d ORDER BY ID ASC",
            m_lastJournalID);
        // The run reads on a connection of its own, so that it never disturbs a command in
        // progress on the session's connection.
        records->Open(CComVariant(CComBSTR(std::string_view(query))), CComVariant(m_connectString),
                      adOpenForwardOnly, adLockReadOnly, adCmdText);
        CSyncRs row;
        if (records->GetState() == adStateOpen) {
            CComPtr<IADORecordBinding> binding;
            hr = records.QueryInterface(&binding);
            hr = binding->BindToRecordset(&row);
        } else {
            errplog(2801, "Error: CConnectionBase::DBDataSyncAll(): Could not open Recordset "
                          "DML_LOG ");
        }

        if (!records->GetEOF())
            session->ClearSyncedBaseTables();
        const database::JournalClock clock = database::GetJournalClock();
        const long long start = clock();
        bool stopped = false;
        while (!stopped && !records->GetEOF()) {
            const int action = ActionNumber(row.m_ACTION);
            if (traceMask & kTraceJournal)
                DBTrace(base::FormatTextF("DBDataSyncAll: Basetable=%s, Action=%d, Key=%s",
                                          row.m_BASETABLE, action, row.m_BASE_KEY));
            session->DBDataSync(row.m_BASETABLE, action, row.m_BASE_KEY, false, "");
            row.ClearTexts();
            m_lastJournalID = row.m_ID;
            if (clock() - start > kRunBudgetMilliseconds)
                stopped = true;
            else
                records->MoveNext();
        }
        // The notifications already sent to the client stay known while rows of this run are
        // still waiting.
        session->ClearClientDBDataSyncItems(stopped);
        database::CloseIfOpen(records);
        return S_OK;
    } catch (const _com_error& e) {
        session->ReportComError(e, 2300);
    } catch (long) {
        session->ReportErrorInfo(2300);
    } catch (...) {
        errplog(2300, "Unhandled Exception in CConnectionBase::DBDataSyncAll");
    }
    database::CloseIfOpen(records);
    return E_FAIL;
}

HRESULT CConnectionBase::ReadLastJournalID(ISession* session, _Connection* connection,
                                           const char* purgeStatement) {
    constexpr const char* kJournalEnd = "SELECT MAX(ID) FROM DML_LOG";
    _RecordsetPtr records;
    try {
        const int mask = database::TraceMask(session);
        if (mask & kTraceJournal)
            DBTrace(kJournalEnd);
        records = database::RunText(connection, kJournalEnd);
        int lastID = -1;
        if (!database::IsEmpty(records)) {
            const CComVariant value = database::FirstColumn(records);
            if (value.vt != VT_NULL && value.vt != VT_EMPTY &&
                !(value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0))
                lastID = database::Converted(value, VT_I4).lVal;
        }
        SetLastJournalID(lastID);
        records->Close();
        records.Release();
        if (mask & kTraceJournal)
            DBTrace(purgeStatement);
        connection->Execute(CComBSTR(std::string_view(purgeStatement)), nullptr,
                            adCmdText | adExecuteNoRecords);
        return S_OK;
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2302, this);
    } catch (long) {
        if (session)
            session->ReportErrorInfo(2302);
    } catch (...) {
        errplog(2302, "Unhandled Exception in CConnectionBase::DBDataSyncGetLastID");
    }
    database::CloseIfOpen(records);
    return E_FAIL;
}

HRESULT CConnectionBase::InsertJournalRow(CVantrelConnection* caller, const char* insertHead,
                                          BSTR baseTable, int action, BSTR key) {
    static const char* const kActions[] = {",'DELETE'", ",'INSERT'", ",'UPDATE'",
                                           ",'RESETFOLDERS'"};
    // Another action adds nothing: the server rejects the statement.
    const char* actionValue = action >= 1 && action <= 4 ? kActions[action - 1] : "";
    std::string statement;
    try {
        // The journal's columns hold 128 characters of the table and 1024 of the key; the server
        // refuses a longer text, so the row is cut to them as the record writes cut their values.
        std::string table = platform::com::BstrToAnsi(baseTable);
        std::string keyText = platform::com::BstrToAnsi(key);
        table.resize(std::min<size_t>(table.size(), 128));
        keyText.resize(std::min<size_t>(keyText.size(), 1024));
        statement = insertHead + database::QuoteLiteral(table) + "'" + actionValue + ",'" +
                    database::QuoteLiteral(keyText) + "')";
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        if (database::TraceMask(caller->GetUser()) & kTraceStatements)
            DBTrace(statement);
        HResultCheck hr;
        hr = caller->ExecuteWithParameters(CComBSTR(std::string_view(statement)), adCmdText,
                                           nullptr, 0, nullptr);
        return S_OK;
    } catch (...) {
        dw_errplog(2074, "Can't execute %s\n", statement.c_str());
    }
    return E_FAIL;
}

int CConnectionBase::LogResetFolders(CVantrelConnection* caller, const std::string& baseTable) {
    const HRESULT hr = WriteDMLLog(caller, CComBSTR(std::string_view(baseTable)),
                                   kActionResetFolders, CComBSTR(u" "));
    return FAILED(hr) ? -1 : 0;
}

HRESULT CVantrelConnection::SyncAllConnections() {
    if (m_session == nullptr)
        return E_FAIL;
    return m_session->GetConnectionHandles().DBDataSyncAll(m_session);
}
