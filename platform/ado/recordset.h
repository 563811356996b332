#pragma once
// The ADO Recordset: the rows of a statement, read forward (MoveFirst runs the statement again).
// It is opened on an open connection or on a connect string, with a connection of its own that
// closes with it; any cursor and lock type reads forward-only and read-only. The object also
// answers IADORecordBinding (record_binding.h). Raw methods return HRESULTs and set the thread's
// error info; the other forms raise _com_error. Used by one thread at a time.

#include "platform/ado/ado_ptr.h"
#include "platform/ado/ado_types.h"
#include "platform/ado/field.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant.h"

struct _Connection;

// {DBD3BD3B-CACB-420C-854D-EC195141958D}
inline constexpr IID IID__Recordset = {
    0xDBD3BD3B, 0xCACB, 0x420C, {0x85, 0x4D, 0xEC, 0x19, 0x51, 0x41, 0x95, 0x8D}};

struct _Recordset : IDispatch {
    static constexpr const IID& kIid = IID__Recordset;

    virtual HRESULT get_State(LONG* state) = 0;
    virtual HRESULT get_EOF(VARIANT_BOOL* atEnd) = 0;
    virtual HRESULT get_BOF(VARIANT_BOOL* atBeginning) = 0;
    virtual HRESULT get_Fields(Fields** fields) = 0;
    // The connection that Open uses when it is given none.
    virtual HRESULT putref_ActiveConnection(_Connection* connection) = 0;
    // source: the statement text or table name (VT_BSTR). activeConnection: a _Connection
    // (VT_DISPATCH or VT_UNKNOWN), a connect string (VT_BSTR), or nothing (VT_EMPTY or a
    // missing argument). options: adCmdText (default), adCmdTable or adCmdTableDirect.
    [[nodiscard]] virtual HRESULT raw_Open(VARIANT source, VARIANT activeConnection,
                                           LONG cursorType, LONG lockType, LONG options) = 0;
    virtual HRESULT raw_Close() = 0;
    [[nodiscard]] virtual HRESULT raw_MoveNext() = 0;
    [[nodiscard]] virtual HRESULT raw_MoveFirst() = 0;

    LONG GetState();
    VARIANT_BOOL GetEOF();
    VARIANT_BOOL GetBOF();
    AdoPtr<Fields> GetFields();
    void PutRefActiveConnection(_Connection* connection);
    HRESULT Open(const VARIANT& source, const VARIANT& activeConnection, LONG cursorType,
                 LONG lockType, LONG options);
    HRESULT Close();
    HRESULT MoveNext();
    HRESULT MoveFirst();
};
using _RecordsetPtr = AdoPtr<_Recordset>;
