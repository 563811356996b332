#pragma once
// CBulkCommand: a query opened on a CSession and read like an OLE DB command with a dynamic
// accessor over a bulk rowset. It reads on a server connection of its own, taken from the pool
// when it opens and given back when it closes, inside one read snapshot: writes, commits and
// rollbacks on other connections (the session's own included) neither end nor change what it
// reads. The caller asks for the column information, binds every column as a double, a text, a
// timestamp or an unsigned 8-byte integer (CreateAccessor), then moves along the rows; a move past
// the rows fetched fetches the next block of SetRows rows. Failures return HRESULTs and set the
// thread's error info. Used by one thread at a time: it may be opened on one thread and read and
// closed on another when the hand-over orders the two (as starting that thread does).

#include "platform/ado/bulk_types.h"
#include "platform/ado/oledb_consumer.h"
#include "platform/com/hresult.h"

#include <memory>
#include <string>
#include <vector>

class CBulkCommand {
public:
    // Rows fetched per block when none are set.
    static constexpr DBROWCOUNT kDefaultRows = 10;

    CBulkCommand();
    ~CBulkCommand(); // closes
    CBulkCommand(const CBulkCommand&) = delete;
    CBulkCommand& operator=(const CBulkCommand&) = delete;

    // Rows fetched per block by later opens; values below 1 count as 1.
    void SetRows(DBROWCOUNT rows);

    // Runs the query (a text in the ANSI code page) on a connection of its own with the
    // session's login, and stands before the first row. Closes what was open first. A failure
    // (session not open, login refused, a statement the server refuses) leaves it closed.
    [[nodiscard]] HRESULT Open(const CSession& session, const char* command);
    bool IsOpen() const;

    // The columns of the open query in their order (ordinals from 1), as the server describes
    // them; E_UNEXPECTED when closed.
    HRESULT GetColumnInfo(std::vector<DBCOLUMNINFO>& columns) const;
    // The ordinal of the column with the name (ASCII case ignored); false when there is none.
    bool GetOrdinal(const char* name, DBORDINAL* ordinal) const;

    // Binds column i + 1 as bindings[i] says: wType DBTYPE_R8, DBTYPE_STR, DBTYPE_DBTIMESTAMP or
    // DBTYPE_UI8; for DBTYPE_STR ulColumnSize is the buffer's bytes with the closing NUL (0 or
    // more than kMaxTextBytes: kMaxTextBytes); bPrecision and bScale are kept for the caller.
    // DB_E_BADBINDINFO for another type or a count that is not the column count (nothing bound),
    // E_UNEXPECTED when closed. Bind before the first MoveNext.
    static constexpr DBLENGTH kMaxTextBytes = 8001;
    HRESULT CreateAccessor(const std::vector<DBCOLUMNINFO>& bindings);

    // S_OK: the next row is current. DB_S_ENDOFROWSET after the last row (and at every later
    // call). A failing read answers its error, and the same error again at every later call; a
    // closed command or one without accessor answers E_UNEXPECTED.
    [[nodiscard]] HRESULT MoveNext();

    // The current row, by ordinal from 1. A value's status is DBSTATUS_S_OK, DBSTATUS_S_ISNULL,
    // DBSTATUS_S_TRUNCATED (a text cut to its buffer), DBSTATUS_E_CANTCONVERTVALUE or
    // DBSTATUS_E_DATAOVERFLOW (a number out of the bound type's range); GetStatus answers false
    // without a current row or for an ordinal out of range. The getters answer the bound type's
    // value when the status is S_OK or S_TRUNCATED, else 0, an empty text or a zero timestamp;
    // a getter of another type than the bound one likewise. Texts are NUL-terminated, in the ANSI
    // code page, and valid until the next MoveNext or Close.
    DBORDINAL GetColumnCount() const;
    bool GetStatus(DBORDINAL ordinal, DBSTATUS* status) const;
    // The bound type (DBTYPE_EMPTY without an accessor or for an ordinal out of range) and the
    // bound scale.
    DBTYPE GetColumnType(DBORDINAL ordinal) const;
    BYTE GetColumnScale(DBORDINAL ordinal) const;
    double GetDouble(DBORDINAL ordinal) const;
    const char* GetText(DBORDINAL ordinal) const;
    DBTIMESTAMP GetTimestamp(DBORDINAL ordinal) const;
    ULONGLONG GetUI8(DBORDINAL ordinal) const;

    // The number of rows the open query gives, in the snapshot it reads: while rows are left to
    // fetch, the count text (which must count the rows the query selects) runs on the command's
    // connection inside that snapshot; once every row has been fetched, the rows fetched, without
    // a query. E_UNEXPECTED when closed; a count that fails answers its error (and sets the
    // thread's error info) and leaves the query as it was.
    [[nodiscard]] HRESULT CountRows(const char* countText, ULONGLONG* rows);

    // Releases the accessor, the rowset and the command, and gives the connection back. Quiet
    // when closed.
    void Close();

private:
    struct State;
    DBROWCOUNT m_rows = kDefaultRows;
    std::unique_ptr<State> m_state;
};
