#pragma once
// The ADO Connection: opens a connection to the database server named by an ADO connect string
// (Provider, Data Source/Server, Initial Catalog/Database, User ID, Password, Persist Security
// Info, ...), runs statement texts, tables and procedures, and holds transactions. Raw methods
// (raw_*, get_*, put_*) return HRESULTs and set the thread's error info; the other forms raise
// _com_error. A connection is used by one thread at a time.

#include "platform/ado/ado_ptr.h"
#include "platform/ado/ado_types.h"
#include "platform/ado/errors.h"
#include "platform/ado/properties.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_bstr.h"
#include "platform/com/variant.h"

// {397744A7-7E36-404F-BBBB-710D621B6E93}
inline constexpr IID IID__Connection = {
    0x397744A7, 0x7E36, 0x404F, {0xBB, 0xBB, 0x71, 0x0D, 0x62, 0x1B, 0x6E, 0x93}};

struct _Connection : IDispatch {
    static constexpr const IID& kIid = IID__Connection;

    // Before Open: the text given. After Open: the provider's normalised string (one value per
    // key), with the User ID and Password used when it says "Persist Security Info=True".
    virtual HRESULT get_ConnectionString(BSTR* value) = 0;
    virtual HRESULT put_ConnectionString(BSTR value) = 0;
    // Seconds a statement waits for the locks of others; 0 waits without limit. Default 30.
    virtual HRESULT get_CommandTimeout(LONG* seconds) = 0;
    virtual HRESULT put_CommandTimeout(LONG seconds) = 0;
    virtual HRESULT get_DefaultDatabase(BSTR* value) = 0;
    // The provider used when the connect string names none (default SQLOLEDB).
    virtual HRESULT get_Provider(BSTR* value) = 0;
    virtual HRESULT put_Provider(BSTR value) = 0;
    virtual HRESULT get_State(LONG* state) = 0;
    virtual HRESULT get_Properties(Properties** properties) = 0;
    virtual HRESULT get_Errors(Errors** errors) = 0;

    // A non-empty user or password given here wins over the one in the connect string; an empty
    // connect string takes the ConnectionString property.
    [[nodiscard]] virtual HRESULT raw_Open(BSTR connectString, BSTR userId, BSTR password,
                                           LONG options) = 0;
    // Closes the connection's open recordsets and rolls back an open transaction.
    virtual HRESULT raw_Close() = 0;
    // options: the command type (adCmdText, adCmdTable, adCmdTableDirect, adCmdStoredProc),
    // optionally with adExecuteNoRecords (then *recordset is null). Without rows the recordset
    // is a closed one. recordsAffected (may be null) gets a VT_I4.
    [[nodiscard]] virtual HRESULT raw_Execute(BSTR commandText, VARIANT* recordsAffected,
                                              LONG options, _Recordset** recordset) = 0;
    // The new transaction level (1 for the first; deeper levels nest).
    [[nodiscard]] virtual HRESULT raw_BeginTrans(LONG* level) = 0;
    [[nodiscard]] virtual HRESULT raw_CommitTrans() = 0;
    virtual HRESULT raw_RollbackTrans() = 0;

    CComBSTR GetConnectionString();
    void PutConnectionString(BSTR value);
    LONG GetCommandTimeout();
    void PutCommandTimeout(LONG seconds);
    CComBSTR GetDefaultDatabase();
    CComBSTR GetProvider();
    void PutProvider(BSTR value);
    LONG GetState();
    AdoPtr<Properties> GetProperties();
    AdoPtr<Errors> GetErrors();
    HRESULT Open(BSTR connectString, BSTR userId, BSTR password, LONG options);
    HRESULT Close();
    AdoPtr<_Recordset> Execute(BSTR commandText, VARIANT* recordsAffected, LONG options);
    LONG BeginTrans();
    HRESULT CommitTrans();
    HRESULT RollbackTrans();
};
using _ConnectionPtr = AdoPtr<_Connection>;
