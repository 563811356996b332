#pragma once
// CADORecordset<T>: the rows of a source text read forward-only and read-only into a bound row
// buffer T (a CADORecordBinding). It opens on its connection string with an ADO connection of its
// own, or on an open connection given to Open (then it sees what that connection sees, inside
// its transaction). Before a successful Open the moves throw E_FAIL; every failing ADO call
// throws its HRESULT; both as a long. One object, one thread. Built for the row types
// CConfigRecord, CProfileRecord and CGroupRecord.

#include "platform/ado/connection.h"
#include "platform/ado/record_binding.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_bstr.h"

template <class T> class CADORecordset {
public:
    // Keeps copies of both texts; not open.
    CADORecordset(BSTR connectionString, BSTR source);
    virtual ~CADORecordset();
    CADORecordset(const CADORecordset&) = delete;
    CADORecordset& operator=(const CADORecordset&) = delete;

    // The texts held (owned by the recordset).
    virtual BSTR GetConnectionString() const { return m_connectionString; }
    virtual BSTR GetSource() const { return m_source; }

    // Runs the source text and binds the row buffer to its first row.
    void Open(_Connection* connection = nullptr);
    // Move and return the bound row buffer, refilled.
    T& MoveFirst();
    T& MoveNext();
    bool IsEOF() const;

protected:
    CComBSTR m_connectionString;
    CComBSTR m_source;

private:
    // Throws E_FAIL as a long when not open.
    void CheckOpen() const;

    _RecordsetPtr m_recordset;
    CComPtr<IADORecordBinding> m_binding;
    T m_row;
    bool m_open = false;
};
