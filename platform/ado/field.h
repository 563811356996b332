#pragma once
// The Fields of a recordset and each Field: name, ADO data type, defined size, precision and
// numeric scale (from the column's declared type, as the server reports them), and the value of
// the current row as a VARIANT of the type. A Field stays readable for its description after the
// recordset closed; its Value then fails. Raw methods return HRESULTs and set the thread's error
// info; the other forms raise _com_error.

#include "platform/ado/ado_ptr.h"
#include "platform/ado/ado_types.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant.h"

// {F83C5BEE-862C-4AD2-8DDA-4F1621E3528C}
inline constexpr IID IID_Field = {
    0xF83C5BEE, 0x862C, 0x4AD2, {0x8D, 0xDA, 0x4F, 0x16, 0x21, 0xE3, 0x52, 0x8C}};
// {C7840F41-6BB5-4419-BEC3-E8ACE9F4BA76}
inline constexpr IID IID_Fields = {
    0xC7840F41, 0x6BB5, 0x4419, {0xBE, 0xC3, 0xE8, 0xAC, 0xE9, 0xF4, 0xBA, 0x76}};

struct Field : IDispatch {
    static constexpr const IID& kIid = IID_Field;

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_Type(LONG* type) = 0;
    virtual HRESULT get_DefinedSize(LONG* size) = 0;
    virtual HRESULT get_Precision(BYTE* precision) = 0;
    virtual HRESULT get_NumericScale(BYTE* scale) = 0;
    // VT_NULL for NULL; adErrNoCurrentRecord at BOF or EOF.
    virtual HRESULT get_Value(VARIANT* value) = 0;

    CComBSTR GetName();
    LONG GetType();
    LONG GetDefinedSize();
    BYTE GetPrecision();
    BYTE GetNumericScale();
    CComVariant GetValue();
};
using FieldPtr = AdoPtr<Field>;

struct Fields : IDispatch {
    static constexpr const IID& kIid = IID_Fields;

    virtual HRESULT get_Count(LONG* count) = 0;
    // index: a position from 0 (a number) or a column name (VT_BSTR, case ignored).
    virtual HRESULT get_Item(VARIANT index, Field** item) = 0;

    LONG GetCount();
    FieldPtr GetItem(const VARIANT& index);
};
using FieldsPtr = AdoPtr<Fields>;
