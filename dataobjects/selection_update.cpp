// The selection's query: DoUpdate builds the select and count texts over the folder's view,
// limited to what the session user may read, opens the query and hands it to the reader; the
// count query, run by the reader in the query's own snapshot, sizes the result.
#include "dataobjects/vantrel_selection.h"

#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "base/perf_timer.h"
#include "base/performance_manager.h"
#include "base/time_trace.h"
#include "database/connection_list.h"
#include "database/db_trace.h"
#include "database/vantrel_connection.h"
#include "dataobjects/read_rec_thread.h"
#include "dataobjects/selection_cache.h"
#include "dataobjects/selection_criteria.h"
#include "dataobjects/selection_query.h"
#include "dataobjects/selection_report.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/error_info.h"
#include "script/qelenv.h"

namespace {

// Database trace bit of the folder's reads, and the session's trace bit of the timing trace.
constexpr int kTraceReads = 0x4;
constexpr DWORD kTimingTraceBit = 0x1000;
// Performance timer categories: single timings and minimum-maximum timings.
constexpr DWORD kPerfTimings = 2;
constexpr DWORD kPerfMinMax = 4;
// Rows fetched per call of the open query.
constexpr DBROWCOUNT kRowsPerFetch = 37;

// A session's performance timer of the category, started; null when the category is off.
CPerfTimer* StartTimer(ISession* session, DWORD mask, const std::string& name) {
    CPerfTimer* timer = session != nullptr
                            ? session->GetPerformanceManager().NewTimer(mask, name.c_str())
                            : nullptr;
    if (timer != nullptr)
        timer->Start();
    return timer;
}

CPerfMinMaxTimer* StartMinMaxTimer(ISession* session, const std::string& name) {
    return session != nullptr
               ? session->GetPerformanceManager().StartMinMaxTimer(kPerfMinMax, name.c_str())
               : nullptr;
}

void StopTimer(CPerfTimer* timer, const std::string* rename = nullptr) {
    if (timer == nullptr)
        return;
    timer->Stop();
    if (rename != nullptr)
        timer->SetName(rename->c_str());
}

} // namespace

HRESULT CVantrelSelection::DoUpdate() {
    const CritSecGuard update(&m_updateLock);
    CVantrelFolder* folder = GetFolderObject();
    if (folder == nullptr)
        return E_FAIL;
    {
        const CritSecGuard state(&m_stateLock);
        m_updateRunning = true;
        m_breakRequested = false;
    }
    ISession* session = folder->GetUser();
    const std::string folderName = folder->GetNameRef().ToAnsi();
    TimeTrace trace(2019, "Selection::DoUpdate", folderName.c_str(), kTimingTraceBit,
                    session != nullptr ? static_cast<DWORD>(session->GetTestMask()) : 0);
    CPerfTimer* updateTimer = StartTimer(session, kPerfTimings, "Selection::DoUpdate() ");
    const auto finish = [&](HRESULT hr) {
        StopTimer(updateTimer);
        const CritSecGuard state(&m_stateLock);
        m_updateRunning = false;
        return hr;
    };

    CComPtr<IVantrelFolder> folderInterface;
    if (FAILED(get_Folder(&folderInterface)) || folderInterface == nullptr)
        return finish(E_FAIL);
    const bool viewRead = folder->GetViewNameBstr(m_viewName);
    const bool keysRead = folder->GetKeyFieldList(m_keyFieldList);
    if (!viewRead || !keysRead)
        dw_errplog(2054, "Fehler beim Auslesen der Selection-Parameter in "
                         "CVantrelSelection::DoUpdate");
    if (!folder->CheckConnection())
        return finish(E_FAIL);

    std::string select;
    std::string countText;
    std::string criteria;
    HRESULT hr = S_OK;
    try {
        dataobjects::SelectionQueryInput input;
        {
            const CritSecGuard definition(&m_definitionLock);
            m_cacheKey.clear();
            LONG fieldNo = -1;
            folderInterface->GetFieldNo(CComBSTR(u"RIGHTS"), &fieldNo);
            input.rightsCheck = fieldNo != -1 && IsReadRightsCheckOn();
            if (input.rightsCheck) {
                fieldNo = -1;
                folderInterface->GetFieldNo(CComBSTR(u"WORLD_GROUP"), &fieldNo);
                CVantrelConnection connection(session, folder->GetConnectionHandle());
                input.rightsClause = platform::com::WideToAnsi(
                    BuildReadRightsWhere(session, connection, fieldNo >= 0));
            }
            input.keyList = m_keyFieldList.ToAnsi();
            input.viewName = m_viewName.ToAnsi();
            input.sortText = m_sortText.ToAnsi();
            input.sortColumn = platform::com::WideToAnsi(GetSortFieldName());
            input.criteria = m_criteria.ToAnsi();
            const dataobjects::SelectionQueryTexts texts = dataobjects::BuildSelectionQuery(input);
            if (texts.sortOrder != 0)
                m_sortOrder = texts.sortOrder;
            m_cacheKey = texts.cacheKey;
            select = texts.select;
            countText = texts.count;
            criteria = input.criteria;
        }
        trace.SetText(select.c_str());
        // Criteria are one condition: text that would end it (and so widen the read-rights
        // clause or start a statement of its own) is refused before anything is sent.
        if (!CriteriaStayEnclosedOn(folder, criteria)) {
            dw_errplog(2019,
                       "Selection DoUpdate: criteria refused, they would end their "
                       "condition: %s",
                       criteria.c_str());
            dw_errplog(2019, "Selection DoUpdate: Query=%s", select.c_str());
            // The reason goes to the error log and stays the thread's error for the caller.
            const std::string reason = "the condition does not stay one condition (it holds a "
                                       "\";\", a comment, or a bracket or quote without its "
                                       "partner): " +
                                       criteria;
            errplog(2019, "Selection DoUpdate: Folder=%s: %s", folderName.c_str(), reason.c_str());
            SetErrorInfo(0, platform::com::ErrorInfoOf(platform::com::AnsiToWide(reason)));
            return finish(E_FAIL);
        }

        // Inside a public function (call depth 1 or more) the cached result is dropped and the
        // database read; at the outermost level a cached result answers, in either direction.
        CComPtr<CVantrelSelection> cached;
        if (session != nullptr &&
            session->GetSelectionCache()->Lookup(m_cacheKey, &cached, session->GetCallDepth())) {
            StopReader();
            hr = CopyFrom(*cached, true);
            if ((folder->GetTraceFlags() & kTraceReads) != 0)
                DBTrace("(Cache!)" + select + " (Result found in Cache!)");
            if (updateTimer != nullptr)
                updateTimer->SetName(("Selection::DoUpdate() Cache! " + m_cacheKey).c_str());
            return finish(hr);
        }

        if (session == nullptr ||
            session->GetEnvironment().getInt("DisableFastFirstRowHint", 0) < 1) {
            CVantrelConnection connection(session, folder->GetConnectionHandle());
            CComBSTR hinted{std::string_view(select)};
            connection.AppendQueryHint(hinted);
            select = hinted.ToAnsi();
        }
        if ((folder->GetTraceFlags() & kTraceReads) != 0)
            DBTrace("Execute:" + select);
        const bool checkOn = IsReadRightsCheckOn();
        const std::string minMaxName =
            "open " + input.viewName + (checkOn ? "" : " (ignore read-rights)");
        CPerfTimer* openTimer =
            StartTimer(session, kPerfTimings, "Selection::DoUpdate()        OLE DB command.open");
        CPerfMinMaxTimer* openMinMax = StartMinMaxTimer(session, minMaxName);
        // The reader of an earlier read still uses the command until it has stopped.
        StopReader();
        m_command.SetRows(kRowsPerFetch);
        CVantrelConnection connection(session, folder->GetConnectionHandle());
        if (!connection.Reconnect())
            _com_issue_error(E_FAIL); // the failed connect is in the error log
        const HRESULT opened = m_command.Open(connection.GetSession(), select.c_str());
        if (FAILED(opened))
            _com_issue_error(opened);
        const std::string checkedOpen =
            "Selection::DoUpdate()        OLE DB command.open (check read-right)";
        StopTimer(openTimer, input.rightsCheck ? &checkedOpen : nullptr);
        StopTimer(openMinMax);
        CPerfTimer* readTimer =
            StartTimer(session, kPerfTimings, "Selection::DoUpdate()        Read all Records");
        CPerfMinMaxTimer* readMinMax = StartMinMaxTimer(session, "read" + minMaxName.substr(4));
        const HRESULT initialized = InitializeRecordContainer(countText);
        if (FAILED(initialized))
            throw static_cast<long>(initialized);
        LONG total = 0;
        // The count only names the timing line: a read that failed on the reader thread is
        // answered by the callers of the selection, and the line then says 0 records.
        (void)get_Count(&total);
        const std::string readName =
            "Selection::DoUpdate()        Read " + std::to_string(total) + " Records";
        StopTimer(readTimer, &readName);
        StopTimer(readMinMax);
        trace.Mark(("Read " + std::to_string(total) + " Records").c_str());
        if (updateTimer != nullptr)
            updateTimer->SetName(
                ("Selection::DoUpdate() " + std::string(7, ' ') + m_cacheKey).c_str());
    } catch (...) {
        dataobjects::ReportSelectionFailure(std::current_exception(), session, folder, 2019,
                                            "CVantrelSelection::DoUpdate");
        dw_errplog(2019, "Selection DoUpdate: Query=%s", select.c_str());
        dw_errplog(2019, "Selection DoUpdate: Foldername=%s", folderName.c_str());
        hr = E_FAIL;
    }
    return finish(hr);
}

bool CVantrelSelection::CriteriaStayEnclosedOn(CVantrelFolder* folder,
                                               const std::string& criteria) {
    ISession* session = folder != nullptr ? folder->GetUser() : nullptr;
    const CConnectionBase* entry =
        session != nullptr
            ? session->GetConnectionHandles().GetConnectionById(folder->GetConnectionHandle())
            : nullptr;
    if (entry == nullptr)
        return dataobjects::CriteriaStayEnclosed(platform::com::AnsiToWide(criteria));
    const bool oracle = entry->GetProviderKind() == CConnectionBase::kProviderOracle;
    return dataobjects::CriteriaStayEnclosed(criteria, oracle
                                                           ? dataobjects::CriteriaReading::Oracle
                                                           : dataobjects::CriteriaReading::MSSql);
}

HRESULT CVantrelSelection::GetCountFromDB(CReadRecThread& reader, LONG* counted) {
    ULONGLONG rows = 0;
    const HRESULT hr = m_command.CountRows(m_countText.c_str(), &rows);
    if (SUCCEEDED(hr)) {
        *counted = static_cast<LONG>(static_cast<uint32_t>(rows));
        return S_OK;
    }
    CVantrelFolder* folder = GetFolderObject();
    // Through the reader: a session that has ended is not reached.
    reader.ReachSession([&](ISession* session) {
        dataobjects::ReportSelectionFailure(std::make_exception_ptr(_com_error(hr)), session,
                                            folder, 2019, "CVantrelSelection::GetCountFromDB");
    });
    dw_errplog(2019, "Selection GetCountFromDB: Query=%s", m_countText.c_str());
    if (folder != nullptr)
        dw_errplog(2019, "Selection GetCountFromDB: Foldername=%s",
                   folder->GetNameRef().ToAnsi().c_str());
    return E_FAIL;
}
