#pragma once
// ADO Parameters: one typed value of a command (ADO data type, direction input / output /
// input-output / return value, size, precision and scale, value as a VARIANT) and the command's
// ordered collection of them. Raw methods return HRESULTs and set the thread's error info; the
// other forms raise _com_error.

#include "platform/ado/ado_ptr.h"
#include "platform/ado/ado_types.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant.h"

// {BBDFEEE6-C24C-49F2-BCB9-96800B4A7334}
inline constexpr IID IID__Parameter = {
    0xBBDFEEE6, 0xC24C, 0x49F2, {0xBC, 0xB9, 0x96, 0x80, 0x0B, 0x4A, 0x73, 0x34}};
// {4BF8CD70-961C-4D34-94B6-6828828735F9}
inline constexpr IID IID_Parameters = {
    0x4BF8CD70, 0x961C, 0x4D34, {0x94, 0xB6, 0x68, 0x28, 0x82, 0x87, 0x35, 0xF9}};

struct _Parameter : IDispatch {
    static constexpr const IID& kIid = IID__Parameter;

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Value(VARIANT* value) = 0;
    virtual HRESULT put_Value(VARIANT value) = 0;
    virtual HRESULT get_Type(LONG* type) = 0;
    virtual HRESULT put_Type(LONG type) = 0;
    virtual HRESULT get_Direction(LONG* direction) = 0;
    virtual HRESULT put_Direction(LONG direction) = 0;
    virtual HRESULT get_Size(LONG* size) = 0;
    virtual HRESULT put_Size(LONG size) = 0;
    virtual HRESULT get_Precision(BYTE* precision) = 0;
    virtual HRESULT put_Precision(BYTE precision) = 0;
    virtual HRESULT get_NumericScale(BYTE* scale) = 0;
    virtual HRESULT put_NumericScale(BYTE scale) = 0;

    CComBSTR GetName();
    void PutName(BSTR name);
    CComVariant GetValue();
    void PutValue(const VARIANT& value);
    LONG GetType();
    void PutType(LONG type);
    LONG GetDirection();
    void PutDirection(LONG direction);
    LONG GetSize();
    void PutSize(LONG size);
    BYTE GetPrecision();
    void PutPrecision(BYTE precision);
    BYTE GetNumericScale();
    void PutNumericScale(BYTE scale);
};
using _ParameterPtr = AdoPtr<_Parameter>;

struct Parameters : IDispatch {
    static constexpr const IID& kIid = IID_Parameters;

    virtual HRESULT get_Count(LONG* count) = 0;
    // index: a position from 0 (a number) or a name (VT_BSTR, case ignored).
    virtual HRESULT get_Item(VARIANT index, _Parameter** item) = 0;
    // Appends a parameter made by CreateParameter.
    virtual HRESULT raw_Append(IDispatch* parameter) = 0;
    // A stored-procedure command asks the provider for the procedure's parameters (return value
    // first); any other command's collection is left as it is.
    virtual HRESULT raw_Refresh() = 0;

    LONG GetCount();
    _ParameterPtr GetItem(const VARIANT& index);
    HRESULT Append(IDispatch* parameter);
    HRESULT Refresh();
};
using ParametersPtr = AdoPtr<Parameters>;
