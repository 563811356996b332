#pragma once
// The Errors collection of a connection: the provider errors of its last failed operation, each
// with its result code, native error number, SQLSTATE, description and source. Raw methods
// return HRESULTs; the Get forms raise _com_error.

#include "platform/ado/ado_ptr.h"
#include "platform/com/com_bstr.h"
#include "platform/com/variant.h"

// {B622FD94-2FD5-4010-A3FF-624A4DA2A1B9}
inline constexpr IID IID_Error = {
    0xB622FD94, 0x2FD5, 0x4010, {0xA3, 0xFF, 0x62, 0x4A, 0x4D, 0xA2, 0xA1, 0xB9}};
// {F39A8883-300E-472C-85BA-23F02105F493}
inline constexpr IID IID_Errors = {
    0xF39A8883, 0x300E, 0x472C, {0x85, 0xBA, 0x23, 0xF0, 0x21, 0x05, 0xF4, 0x93}};

struct Error : IDispatch {
    static constexpr const IID& kIid = IID_Error;

    virtual HRESULT get_Number(LONG* number) = 0;
    virtual HRESULT get_Description(BSTR* description) = 0;
    virtual HRESULT get_Source(BSTR* source) = 0;
    virtual HRESULT get_NativeError(LONG* native) = 0;
    virtual HRESULT get_SQLState(BSTR* state) = 0;

    LONG GetNumber();
    CComBSTR GetDescription();
    CComBSTR GetSource();
    LONG GetNativeError();
    CComBSTR GetSQLState();
};
using ErrorPtr = AdoPtr<Error>;

struct Errors : IDispatch {
    static constexpr const IID& kIid = IID_Errors;

    virtual HRESULT get_Count(LONG* count) = 0;
    // index: a position from 0.
    virtual HRESULT get_Item(VARIANT index, Error** item) = 0;
    virtual HRESULT raw_Clear() = 0;

    LONG GetCount();
    ErrorPtr GetItem(const VARIANT& index);
    HRESULT Clear();
};
using ErrorsPtr = AdoPtr<Errors>;
