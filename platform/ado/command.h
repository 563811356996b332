#pragma once
// The ADO Command: a statement text, table or stored procedure (owner-qualified names such as
// "dbo.name" included) run on its active connection with the values of its Parameters. A text's
// ? markers take the input parameters in order; a procedure gets its inputs by position and
// hands back its outputs and its return value. Raw methods return HRESULTs and set the thread's
// error info; the other forms raise _com_error. Used by one thread at a time.

#include "platform/ado/ado_ptr.h"
#include "platform/ado/ado_types.h"
#include "platform/ado/connection.h"
#include "platform/ado/parameter.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant.h"

// {902401FA-1AD4-4582-8199-4BDA97BEA5F8}
inline constexpr IID IID__Command = {
    0x902401FA, 0x1AD4, 0x4582, {0x81, 0x99, 0x4B, 0xDA, 0x97, 0xBE, 0xA5, 0xF8}};

struct _Command : IDispatch {
    static constexpr const IID& kIid = IID__Command;

    virtual HRESULT get_ActiveConnection(_Connection** connection) = 0;
    // Null: no connection.
    virtual HRESULT putref_ActiveConnection(_Connection* connection) = 0;
    virtual HRESULT get_CommandText(BSTR* text) = 0;
    virtual HRESULT put_CommandText(BSTR text) = 0;
    virtual HRESULT get_CommandType(LONG* type) = 0;
    virtual HRESULT put_CommandType(LONG type) = 0;
    // 0 or more; the connection's timeout while the command runs.
    virtual HRESULT get_CommandTimeout(LONG* seconds) = 0;
    virtual HRESULT put_CommandTimeout(LONG seconds) = 0;
    virtual HRESULT get_Prepared(VARIANT_BOOL* prepared) = 0;
    virtual HRESULT put_Prepared(VARIANT_BOOL prepared) = 0;
    virtual HRESULT get_Parameters(Parameters** parameters) = 0;
    // A new parameter, not yet appended to the collection.
    virtual HRESULT raw_CreateParameter(BSTR name, LONG type, LONG direction, LONG size,
                                        VARIANT value, _Parameter** parameter) = 0;
    // parameters: null, VT_EMPTY or a missing argument, or an array of VARIANTs that replaces
    // the values of the first input parameters. options as for _Connection::raw_Execute; the
    // command's type is used when they name none.
    [[nodiscard]] virtual HRESULT raw_Execute(VARIANT* recordsAffected, VARIANT* parameters,
                                              LONG options, _Recordset** recordset) = 0;

    AdoPtr<_Connection> GetActiveConnection();
    void PutRefActiveConnection(_Connection* connection);
    CComBSTR GetCommandText();
    void PutCommandText(BSTR text);
    LONG GetCommandType();
    void PutCommandType(LONG type);
    LONG GetCommandTimeout();
    void PutCommandTimeout(LONG seconds);
    VARIANT_BOOL GetPrepared();
    void PutPrepared(VARIANT_BOOL prepared);
    AdoPtr<Parameters> GetParameters();
    AdoPtr<_Parameter> CreateParameter(BSTR name, LONG type, LONG direction, LONG size,
                                       const VARIANT& value);
    AdoPtr<_Recordset> Execute(VARIANT* recordsAffected, VARIANT* parameters, LONG options);
};
using _CommandPtr = AdoPtr<_Command>;
