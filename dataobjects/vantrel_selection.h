#pragma once
// CVantrelSelection: an ordered set of record ids of one folder, defined by criteria and one sort
// field, filled by DoUpdate from the folder's view (first block before it returns, the rest by a
// reader thread) and limited to the records the session user may read. Callers may use it from
// several threads; the four critical sections below say what each guards.

#include "interfaces/vantrel_selection_interface.h"
#include "platform/ado/bulk_command.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_object.h"
#include "platform/com/error_info.h"
#include "platform/os/critical_section.h"
#include "platform/os/manual_reset_event.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CReadRecThread;
class CVantrelConnection;
class CVantrelFolder;
struct ISession;

class CVantrelSelection : public platform::com::ComObject<CVantrelSelection, IVantrelSelection> {
public:
    // One record of the result: its record id and its sort value as text (empty without a sort
    // field or for a null value).
    struct Entry {
        LONG recId;
        std::string sortValue;
    };

    // A new selection with one reference, or null when memory runs out.
    static CVantrelSelection* Create();
    // Binds a new selection to its folder (one reference held until FinalRelease).
    void SetFolder(IVantrelFolder* folder);

    // IVantrelSelection, in the interface's order. Every method returns an HRESULT and lets no
    // exception out.
    [[nodiscard]] HRESULT RemoveRecId(LONG RecID) override;
    [[nodiscard]] HRESULT Remove(LONG Pos) override;
    [[nodiscard]] HRESULT RemoveAll() override;
    HRESULT GetPosAtRecId(LONG RecID, LONG* pPos) override;
    HRESULT GetSortValueAt(LONG Pos, BSTR* pSortValue) override;
    HRESULT GetPosNearSortValue(BSTR SortValue, LONG* pPos) override;
    HRESULT AddANDCriterium(BSTR Field, BSTR value, BSTR Operator) override;
    HRESULT AddORCriterium(BSTR Field, BSTR value, BSTR Operator) override;
    HRESULT ClearCriteria() override;
    HRESULT SetSortFields(BSTR Fields, BSTR SortDirection) override;
    HRESULT IsUpdateRunning(VARIANT_BOOL* pResult) override;
    [[nodiscard]] HRESULT DoUpdate() override;
    // The number of entries the selection holds once the read is over; while the reader reads,
    // the count of the read's own snapshot (less the entries removed since) once it has read the
    // first block, the rows read before. It is never above the entries the read will hold, and a
    // count that has not passed the rows read is given once one more row has been read or the
    // read is over, so that an iteration over the positions never ends early.
    [[nodiscard]] HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Folder(IVantrelFolder** pVal) override;
    HRESULT put_Folder(IVantrelFolder* newVal) override;
    HRESULT Clone(IVantrelSelection** ppSelection) override;
    [[nodiscard]] HRESULT GetRecId(LONG Pos, LONG* pRecId) override;
    HRESULT PutRecId(LONG Pos, LONG RecID) override;
    [[nodiscard]] HRESULT GetRecordAt(LONG Pos, IRecordBuffer** ppBuffer) override;
    HRESULT PutRecordAt(LONG Pos, IRecordBuffer* ppBuffer) override;
    [[nodiscard]] HRESULT GetRecordByKey(IRecordBuffer* pBuffer, IRecordBuffer** ppBuffer,
                                         LONG* pCountRecBuf) override;
    [[nodiscard]] HRESULT GetRecordAtRecId(LONG RecID, IRecordBuffer** ppBuffer) override;
    HRESULT And(BSTR Criterium) override;
    HRESULT Or(BSTR Criterium) override;
    HRESULT BreakUpdate() override;
    [[nodiscard]] HRESULT EnumSelection(IRecBufFunction* pRecBufFunc) override;
    HRESULT Serialize(LONG pObjectList) override;
    HRESULT DeSerialize(LONG pOb) override;
    HRESULT HasHiddenElements(VARIANT_BOOL* pRetval) override;

    // Last release: stops and deletes the reader (waiting for its thread), closes the read
    // event, releases the folder and clears the entries.
    void FinalRelease();

    // The read-rights clause over the view aliased e for the session's USERID and ALL_GROUPS
    // (texts quoted, quotes doubled); throws a _com_error of E_INVALIDARG when USERID cannot be
    // read or is unset. ALL_GROUPS unset gives group conditions that are never true.
    static std::u16string BuildReadRightsWhere(ISession* session, CVantrelConnection& connection,
                                               bool withWorldGroup);
    // The process-wide read-rights switch, read once from the [PATH] entry CheckReadRights of
    // the ini file of the session that owns the folder, else from the process environment; on
    // unless that value is 0. The owner comparison switch CheckOwnerWithCase is read the same way
    // (off unless not 0).
    bool IsReadRightsCheckOn();
    // The sort field name: the sort text without its direction.
    std::u16string GetSortFieldName();

    // The reader's side (dataobjects/read_rec_container.cpp): binds the open command's columns
    // and reads the first block on the caller's thread, with the total counted by the count text
    // at its last row (E_FAIL when that count or a fetch failed); a reader thread is started
    // only when rows are left after it, and its reading loop reads the rest; the wait for a
    // position (S_OK when read or nothing is left to wait for; E_FAIL on a time-out, or when the
    // read failed before the position, with the database's reason as the thread's error info).
    [[nodiscard]] HRESULT InitializeRecordContainer(const std::string& countText);
    [[nodiscard]] HRESULT ThreadReadRecContainer();
    // While the reader reads, a position at or beyond the total is waited for too.
    [[nodiscard]] HRESULT WaitForPosition(LONG position);

    // Copies of the criteria and the sort text (definition lock) and of the entries (entries
    // lock), and the reserved word.
    std::u16string GetCriteria();
    std::u16string GetSortText();
    std::vector<Entry> GetEntries();
    LONG GetReserved() const { return m_reserved; }

    // Makes this selection a copy of the source (read under the source's entries lock); with
    // reversal allowed and another sort order it takes the source's entries in reverse order.
    HRESULT CopyFrom(CVantrelSelection& source, bool reversalAllowed);
    // Replaces the entries (and the position map) and sets total to their number.
    HRESULT SetEntries(std::vector<Entry> entries);
    // Clears the entries and the position map.
    HRESULT ClearEntries();

private:
    CVantrelSelection();
    ~CVantrelSelection() override;

    // On the reader thread: the rows of the open query, counted by the count text inside the
    // query's own snapshot (CBulkCommand::CountRows). S_OK, or E_FAIL reported (code 2019)
    // through the reader.
    HRESULT GetCountFromDB(CReadRecThread& reader, LONG* counted);
    // Appends the entry under the entries lock and maps its record id to its position.
    void AppendEntry(LONG recId, std::string sortValue);
    // The folder's implementing object, or null.
    CVantrelFolder* GetFolderObject();
    // Stops and deletes the reader of an earlier read, waiting for its thread.
    void StopReader();
    // Waits for the whole result: until the reader's read is over (at once without a reader).
    // E_FAIL on a time-out, and when the read failed (the result is incomplete), with the
    // database's reason as the thread's error info.
    [[nodiscard]] HRESULT WaitForAll();
    // Waits until the read is over, whether it failed or not; E_FAIL only on a time-out.
    [[nodiscard]] HRESULT WaitForReadEnd();
    // Reads rows of the open query until the rows fetched reach up to (0: to the end), on the
    // thread that reads now (the caller's for the first block, then the reader's). True once
    // the read is over: the end of the rows, a break, a stop or a failure, which it reports
    // and keeps with its reason.
    [[nodiscard]] bool ReadRows(CReadRecThread& reader, long upTo);
    // Ends the read: total becomes the rows read, a result read whole goes to the session's
    // cache, the reader is no longer running, the waiters wake and the query closes.
    void FinishRead(CReadRecThread& reader, bool whole);
    // E_FAIL with the reason of the failed read as the thread's error info (held: state lock).
    HRESULT ReadFailure() const;
    // Whether a reader still appends rows (held: the state lock).
    bool IsReading() const;
    // Ends the reader's read under the state lock: total becomes the rows read, read over is set.
    void EndRead();
    // Removes the entry at the position (held: the entries lock) and moves the positions behind
    // it down by one in the map.
    void EraseEntryAt(size_t position);
    // Total - 1, under the state lock.
    void DecrementTotal();
    // Puts the entries and their position map in place of the old ones (which are freed outside
    // every lock) and sets total.
    void ReplaceEntries(std::vector<Entry> entries, std::unordered_map<LONG, LONG> positions,
                        LONG total);
    // Whether the criteria (ANSI code page) stay inside their parentheses as the database of the
    // folder's connection reads them; under both personalities' readings when the folder has no
    // session or connection entry (selection_update.cpp).
    bool CriteriaStayEnclosedOn(CVantrelFolder* folder, const std::string& criteria);
    // The record of the entry at the position through the folder (selection_records.cpp).
    HRESULT RecordAtPosition(CVantrelFolder* folder, LONG Pos, IRecordBuffer** ppBuffer);

    // Definition, in the declared order of the object.
    IVantrelFolder* m_folder = nullptr; // one reference
    LONG m_reserved = 0;
    CComBSTR m_criteria;
    CComBSTR m_sortText;
    CComBSTR m_sortDirection;
    LONG m_directionGiven = 0;
    // The reader of the last read from the database; null until then.
    std::unique_ptr<CReadRecThread> m_reader;
    std::string m_cacheKey;
    // The result: the entries in result order and each record id's position (entries lock).
    std::vector<Entry> m_entries;
    std::unordered_map<LONG, LONG> m_positions;
    // The open query of the last read, closed by the reader when it ends.
    CBulkCommand m_command;
    LONG m_sortOrder = 0;
    CComBSTR m_viewName;
    CComBSTR m_keyFieldList;
    // Total, read count and wait position (state lock). While a reader reads, total is the rows
    // read until the reader has counted at the end of the first block, then that count (less
    // the entries removed since, raised to the read count); once its read is over (read over
    // set, in the same section that sets total to the read count) total is the number of
    // entries. Count failed: the reader's count failed.
    LONG m_total = 0;
    LONG m_readCount = 0;
    LONG m_waitPosition = 0;
    bool m_readOver = true;
    bool m_countFailed = false;
    // The read ended on a failure (a fetch the database refused, a row that gave no record id):
    // the entries are only part of the result. The database's reason goes with it. State lock.
    bool m_readFailed = false;
    CComPtr<IErrorInfo> m_readError;
    // The callers waiting for the read event now (state lock).
    int m_waiters = 0;
    // The event the reader sets at the wait position and at its end; made unsignalled under the
    // state lock by the first wait.
    std::unique_ptr<platform::os::ManualResetEvent> m_readEvent;
    // Guards total, read count, wait position, break requested and update running.
    CRITICAL_SECTION m_stateLock;
    bool m_breakRequested = false;
    bool m_updateRunning = false;
    // Held for the whole of DoUpdate and by PutRecId; taken first when two are held.
    CRITICAL_SECTION m_updateLock;
    // Guards the entries and the position map.
    CRITICAL_SECTION m_entriesLock;
    // Guards criteria, sort text, sort direction, direction given and cache key.
    CRITICAL_SECTION m_definitionLock;
    // How many key columns the open query selects first: set before its reader starts and read
    // by it, so that a change of the folder's key fields during the read leaves the read alone.
    int m_keyColumnCount = 0;
    // The cache key of the query the reader reads, fixed before it starts: a later DoUpdate
    // changes the cache key before it stops this reader.
    std::string m_readCacheKey;
    // The count text of the query the reader reads and the number of rows after which it counts
    // (the block size when the read began), fixed before it starts.
    std::string m_countText;
    LONG m_countAt = 0;
    // The rows the open query has given and the sort column's ordinal (0: none), type and scale:
    // used only by the thread that reads, set before the first block.
    long m_rowsFetched = 0;
    DBORDINAL m_sortColumn = 0;
    DBTYPE m_sortType = DBTYPE_EMPTY;
    int m_sortScale = 0;
};
