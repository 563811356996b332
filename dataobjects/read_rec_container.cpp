// The selection's reader side: the column binding of the open query, the reading loop on the
// reader thread with its sort values, and the wait of a caller for a position not read yet.
#include "dataobjects/vantrel_selection.h"

#include "base/comma_list.h"
#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "dataobjects/read_rec_settings.h"
#include "dataobjects/read_rec_thread.h"
#include "dataobjects/record_row.h"
#include "dataobjects/selection_cache.h"
#include "dataobjects/selection_report.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

// Trace bit of the folder that asks for a line about columns bound as text for want of a
// better binding.
constexpr int kTraceSpecialTypes = 0x2;
// The longest sort value a number may give.
constexpr int kMaxNumberText = 255;
// The scale of a column where none applies.
constexpr int kNoScale = 255;

// The current row of the open query as the folder reads a record id from it: the key columns
// come first, bound as text or double.
class BulkRecordRow : public dataobjects::RecordRow {
public:
    BulkRecordRow(const CBulkCommand& command, int keyColumnCount)
        : m_command(command), m_keyColumnCount(keyColumnCount) {}

    int KeyColumnCount() const override { return m_keyColumnCount; }

    bool ColumnStatus(int column, long* status) const override {
        DBSTATUS value = 0;
        if (!m_command.GetStatus(static_cast<DBORDINAL>(column), &value))
            return false;
        *status = static_cast<long>(value);
        return true;
    }
    int ColumnType(int column) const override {
        return m_command.GetColumnType(static_cast<DBORDINAL>(column));
    }
    const char* ColumnText(int column) const override {
        return m_command.GetText(static_cast<DBORDINAL>(column));
    }
    double ColumnDouble(int column) const override {
        return m_command.GetDouble(static_cast<DBORDINAL>(column));
    }

private:
    const CBulkCommand& m_command;
    int m_keyColumnCount;
};

// How a column of the reported type is bound: numbers of every kind that a key may hold as
// doubles (so that a row's key packs as a record buffer's does), texts and timestamps as they
// are, everything else as text.
DBCOLUMNINFO BindingOf(const DBCOLUMNINFO& column, int traceFlags) {
    DBCOLUMNINFO binding = column;
    switch (column.wType) {
    case DBTYPE_NUMERIC:
    case DBTYPE_R4:
    case DBTYPE_R8:
        binding.wType = DBTYPE_R8;
        binding.ulColumnSize = 8;
        break;
    case DBTYPE_VARNUMERIC:
        binding.wType = DBTYPE_R8;
        binding.ulColumnSize = 8;
        binding.bPrecision = 17;
        binding.bScale = 5;
        break;
    case DBTYPE_STR:
        // The buffer holds the characters and the closing NUL.
        binding.ulColumnSize = column.ulColumnSize + 1;
        break;
    case DBTYPE_DBTIMESTAMP:
        break;
    case DBTYPE_NULL:
    case DBTYPE_IDISPATCH:
    case DBTYPE_ERROR:
    case DBTYPE_IUNKNOWN:
        errplog(2123,
                "InitializeRecordContainer: Unsupported Datatype for ColumnBinding %d, trying to "
                "bind as DBTYPE_STR",
                static_cast<int>(column.wType));
        binding.wType = DBTYPE_STR;
        binding.ulColumnSize = 0;
        break;
    default:
        if (traceFlags & kTraceSpecialTypes)
            dw_errplog(2122, "InitializeRecordContainer:ColumnBinding ->Special Datatype !!");
        binding.wType = DBTYPE_STR;
        binding.ulColumnSize = 0;
        break;
    }
    return binding;
}

// A number as a sort value: fixed-point with the scale's decimals ("?" for what is no number,
// an empty text when it does not fit); where no scale applies (a float column), with the
// fewest decimals that give the number back.
std::string NumberSortValue(double value, int scale) {
    if (!std::isfinite(value))
        return "?";
    if (value == 0)
        value = 0; // no "-0.00"
    char text[kMaxNumberText + 1];
    const std::to_chars_result written =
        scale == kNoScale
            ? std::to_chars(text, text + kMaxNumberText, value, std::chars_format::fixed)
            : std::to_chars(text, text + kMaxNumberText, value, std::chars_format::fixed, scale);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string();
}

// A timestamp as a sort value that sorts as the timestamps do.
std::string TimestampSortValue(const DBTIMESTAMP& at) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", at.year, at.month, at.day,
                  at.hour, at.minute, at.second);
    return text;
}

// The sort value of the current row's column; empty for a null or unreadable value.
std::string SortValueOf(const CBulkCommand& command, DBORDINAL column, DBTYPE type, int scale) {
    DBSTATUS status = 0;
    if (!command.GetStatus(column, &status) || status != DBSTATUS_S_OK)
        return {};
    switch (type) {
    case DBTYPE_STR:
        return command.GetText(column);
    case DBTYPE_R8:
        return NumberSortValue(command.GetDouble(column), scale);
    case DBTYPE_DBTIMESTAMP:
        return TimestampSortValue(command.GetTimestamp(column));
    default:
        errplog(2119, "InitializeRecordContainer:GetValue ->Unsupported DataType");
        return {};
    }
}

void Check(HRESULT hr) {
    if (FAILED(hr))
        _com_issue_error(hr);
}

} // namespace

HRESULT CVantrelSelection::InitializeRecordContainer(const std::string& countText) {
    CVantrelFolder* folder = GetFolderObject();
    if (folder == nullptr)
        return E_FAIL;
    try {
        {
            const CritSecGuard guard(&m_stateLock);
            m_total = 0;
        }
        std::vector<DBCOLUMNINFO> columns;
        Check(m_command.GetColumnInfo(columns));
        const int traceFlags = folder->GetTraceFlags();
        for (DBCOLUMNINFO& column : columns)
            column = BindingOf(column, traceFlags);
        Check(m_command.CreateAccessor(columns));
        // An earlier read is over by now (DoUpdate stopped its reader), so emptying the entries
        // does not wait.
        if (FAILED(RemoveAll()))
            return E_FAIL;

        auto reader = std::make_unique<CReadRecThread>();
        reader->SetOwner(this);
        reader->SetSession(folder->GetUser());
        CReadRecThread* started = reader.get();
        // The key fields the query selects first, the sort column, and the count text and the
        // row the read counts at, fixed before the first row is read.
        m_keyColumnCount = static_cast<int>(splitcommalist(m_keyFieldList.ToAnsi().c_str()).size());
        m_countText = countText;
        m_countAt = static_cast<LONG>(dataobjects::SelectionReadBlockSize());
        m_rowsFetched = 0;
        m_sortColumn = 0;
        m_sortType = DBTYPE_EMPTY;
        m_sortScale = 0;
        if (!GetSortText().empty()) {
            const std::string name = platform::com::WideToAnsi(GetSortFieldName());
            if (m_command.GetOrdinal(name.c_str(), &m_sortColumn)) {
                m_sortType = m_command.GetColumnType(m_sortColumn);
                m_sortScale = m_command.GetColumnScale(m_sortColumn);
            } else {
                errplog(2117, "InitializeRecordContainer:GetOrdinal->Error");
                m_sortColumn = 0;
            }
        }
        {
            const CritSecGuard guard(&m_definitionLock);
            m_readCacheKey = m_cacheKey;
        }
        // An earlier reader is joined outside the lock its reading loop takes, before the new
        // read begins: its end must not end the new one.
        StopReader();
        {
            const CritSecGuard guard(&m_stateLock);
            m_reader = std::move(reader);
            m_readOver = false;
            m_countFailed = false;
            m_readFailed = false;
            m_readError.Release();
        }
        // Running from here on, so that other threads' waits wait for the first block too.
        started->SetRunning(true);
        // The first block is read here, as the caller waits for it anyway: most results end
        // within it and need no thread. Its last row is given with the total counted (a read
        // that ends within the block counts nothing: its total is the rows read).
        if (ReadRows(*started, m_countAt)) {
            const CritSecGuard guard(&m_stateLock);
            if (m_readFailed)
                return ReadFailure();
        } else if (!started->Start()) {
            FinishRead(*started, false);
            return E_FAIL;
        }
        const CritSecGuard guard(&m_stateLock);
        return m_countFailed ? E_FAIL : S_OK;
    } catch (...) {
        dataobjects::ReportSelectionFailure(std::current_exception(), folder->GetUser(), folder,
                                            2021, "CVantrelSelection::InitializeRecordContainer",
                                            "; ");
    }
    return E_FAIL;
}

bool CVantrelSelection::IsReading() const {
    return m_reader != nullptr && !m_readOver && m_reader->IsRunning();
}

void CVantrelSelection::EndRead() {
    const CritSecGuard guard(&m_stateLock);
    m_total = m_readCount;
    m_readOver = true;
}

HRESULT CVantrelSelection::ReadFailure() const {
    SetErrorInfo(0, m_readError);
    return E_FAIL;
}

bool CVantrelSelection::ReadRows(CReadRecThread& reader, long upTo) {
    CVantrelFolder* folder = GetFolderObject();
    try {
        if (folder == nullptr)
            _com_issue_error(E_FAIL);
        const BulkRecordRow row(m_command, m_keyColumnCount);
        HRESULT fetched = S_OK;
        for (;;) {
            if (upTo > 0 && m_rowsFetched >= upTo)
                return false;
            if (reader.IsStopRequested())
                break;
            fetched = m_command.MoveNext();
            if (fetched != S_OK)
                break;
            const long rowIndex = m_rowsFetched++;
            dataobjects::AtSelectionBlockStart(rowIndex);
            if (const long sleep = dataobjects::SelectionReadThreadSleep();
                sleep > 0 && dataobjects::IsPacedRow(rowIndex))
                std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
            LONG recId = 0;
            Check(folder->buildRecIDFromRow(row, &recId));
            AppendEntry(recId, m_sortColumn != 0
                                   ? SortValueOf(m_command, m_sortColumn, m_sortType, m_sortScale)
                                   : std::string());
            const LONG appended = static_cast<LONG>(rowIndex + 1);
            // The row that completes the first block is given with the count of the read's own
            // snapshot, so that the count never names a row the read will not find.
            LONG counted = 0;
            const bool countFailed =
                appended == m_countAt && FAILED(GetCountFromDB(reader, &counted));
            const CritSecGuard guard(&m_stateLock);
            // The row appended stays, also when a break ends the read here.
            ++m_readCount;
            if (appended == m_countAt) {
                // Less the entries removed meanwhile: the rows appended that the read count
                // lacks.
                if (countFailed)
                    m_countFailed = true;
                else
                    m_total = counted - (appended - m_readCount);
            }
            if (m_total < m_readCount)
                m_total = m_readCount;
            if (m_readCount == m_waitPosition && m_readEvent != nullptr)
                m_readEvent->Set();
            if (m_breakRequested)
                break;
        }
        // A fetch that fails after rows were read is no end of the rows: the read fails with the
        // database's reason (left as the thread's error info by the fetch).
        if (fetched != S_OK && fetched != DB_S_ENDOFROWSET)
            _com_issue_error(FAILED(fetched) ? fetched : E_FAIL);
        // Only a rowset read to its end is the whole result; a stop or a break leave it cut
        // short, as asked.
        FinishRead(reader, fetched == DB_S_ENDOFROWSET);
    } catch (...) {
        // Through the reader: a session that has ended is not reached.
        CComPtr<IErrorInfo> reason;
        reader.ReachSession([&](ISession* session) {
            dataobjects::ReportSelectionFailure(std::current_exception(), session, folder, 2021,
                                                "CVantrelSelection::ThreadReadRecContainer", "; ");
        });
        GetErrorInfo(0, &reason);
        SetErrorInfo(0, reason);
        {
            const CritSecGuard guard(&m_stateLock);
            m_readFailed = true;
            m_readError = reason != nullptr
                              ? reason
                              : platform::com::ErrorInfoOf(u"the read of the selection failed");
        }
        FinishRead(reader, false);
    }
    return true;
}

void CVantrelSelection::FinishRead(CReadRecThread& reader, bool whole) {
    // However the read ends, the count is the rows read from here on; the cache's clone of a
    // whole result finds the read over.
    EndRead();
    if (whole) {
        reader.ReachSession([this](ISession* session) {
            if (session != nullptr)
                session->GetSelectionCache()->Insert(m_readCacheKey, *this);
        });
    }
    reader.SetRunning(false);
    {
        const CritSecGuard guard(&m_stateLock);
        if (m_readEvent != nullptr)
            m_readEvent->Set();
    }
    m_command.Close();
}

HRESULT CVantrelSelection::ThreadReadRecContainer() {
    CReadRecThread* reader = nullptr;
    {
        const CritSecGuard guard(&m_stateLock);
        reader = m_reader.get();
    }
    if (reader == nullptr) {
        EndRead();
        return E_FAIL;
    }
    // The reader thread reads on where the first block ended, to the end of the rows.
    (void)ReadRows(*reader, 0);
    const CritSecGuard guard(&m_stateLock);
    return m_readFailed ? E_FAIL : S_OK;
}

HRESULT CVantrelSelection::WaitForPosition(LONG position) {
    const auto started = std::chrono::steady_clock::now();
    const DWORD timeout = dataobjects::SelectionReadTimeout();
    for (;;) {
        // The time limit holds for the whole wait.
        DWORD left = timeout;
        if (timeout != INFINITE) {
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - started)
                                   .count();
            if (spent >= static_cast<long long>(timeout))
                return E_FAIL;
            left = timeout - static_cast<DWORD>(spent);
        }
        bool armed = false;
        {
            const CritSecGuard guard(&m_stateLock);
            if (m_readEvent == nullptr)
                m_readEvent = std::make_unique<platform::os::ManualResetEvent>();
            const long blockSize = dataobjects::SelectionReadBlockSize();
            // While the reader reads, the total may still be the rows read (before its count): a
            // position at or beyond it may still be read, so it is waited for as well; the
            // reader wakes every waiter when its read is over.
            if (position < m_readCount)
                return S_OK;
            // A read that failed before the position will not reach it.
            if (!IsReading())
                return m_readFailed ? ReadFailure() : S_OK;
            const LONG wanted =
                position >= blockSize && position + dataobjects::kSelectionLookAhead < m_total - 1
                    ? position + dataobjects::kSelectionLookAhead + 1
                    : position + 1;
            // The waiters share one event and one wait position: a signal is reset only once
            // every waiter it woke has seen it, and a pending wait position is only lowered, so
            // no waiter is woken later than its own position asks.
            if (m_readEvent->IsSet()) {
                if (m_waiters == 0) {
                    m_readEvent->Reset();
                    m_waitPosition = wanted;
                    armed = true;
                }
            } else {
                m_waitPosition = m_waiters > 0 && m_waitPosition > m_readCount
                                     ? std::min(m_waitPosition, wanted)
                                     : wanted;
                armed = true;
            }
            if (armed)
                ++m_waiters;
        }
        if (!armed) {
            // Woken waiters have yet to see the signal; they go first.
            std::this_thread::yield();
            continue;
        }
        // Another waiter's position may come first, so a wake-up is checked again under the
        // lock.
        const DWORD waited = m_readEvent->Wait(left);
        {
            const CritSecGuard guard(&m_stateLock);
            --m_waiters;
        }
        if (waited != WAIT_OBJECT_0)
            return E_FAIL;
    }
}
