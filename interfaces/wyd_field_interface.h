#pragma once
// IWydField, the face of one field of a record (name, ADO type description, current and original
// value), with FieldTypeEnum, the data types that a field's Type and a folder's GetFieldType hold.
// Implemented by the server's field objects; "long" is a 32-bit signed integer.

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

// The values are those of ADO's DataTypeEnum.
enum FieldTypeEnum : LONG {
    vtlEmpty = 0,
    vtlTinyInt = 16,
    vtlSmallInt = 2,
    vtlInteger = 3,
    vtlBigInt = 20,
    vtlUnsignedTinyInt = 17,
    vtlUnsignedSmallInt = 18,
    vtlUnsignedInt = 19,
    vtlUnsignedBigInt = 21,
    vtlSingle = 4,
    vtlDouble = 5,
    vtlCurrency = 6,
    vtlDecimal = 14,
    vtlNumeric = 131,
    vtlBoolean = 11,
    vtlError = 10,
    vtlUserDefined = 132,
    vtlVariant = 12,
    vtlIDispatch = 9,
    vtlIUnknown = 13,
    vtlGUID = 72,
    vtlDate = 7,
    vtlDBDate = 133,
    vtlDBTime = 134,
    vtlDBTimeStamp = 135,
    vtlBSTR = 8,
    vtlChar = 129,
    vtlVarChar = 200,
    vtlLongVarChar = 201,
    vtlWChar = 130,
    vtlVarWChar = 202,
    vtlLongVarWChar = 203,
    vtlBinary = 128,
    vtlVarBinary = 204,
    vtlLongVarBinary = 205,
    vtlChapter = 136,
    vtlFileTime = 64,
    vtlDBFileTime = 137,
    vtlPropVariant = 138,
    vtlVarNumeric = 139,
};

// {BF715510-3049-11D3-B027-00A0C95A19DA}
inline constexpr IID IID_IWydField = {
    0xBF715510, 0x3049, 0x11D3, {0xB0, 0x27, 0x00, 0xA0, 0xC9, 0x5A, 0x19, 0xDA}};

// "IWydField Interface": not dual, its methods follow IUnknown in this order.
struct IWydField : IUnknown {
    static constexpr const IID& kIid = IID_IWydField;

    virtual HRESULT get_ActualSize(LONG* pActualSize) = 0;
    virtual HRESULT get_Attributes(LONG* pAttribute) = 0;
    virtual HRESULT put_Attributes(LONG attribute) = 0;
    virtual HRESULT get_DefinedSize(LONG* pDefinedSize) = 0;
    virtual HRESULT put_DefinedSize(LONG definedSize) = 0;
    virtual HRESULT get_Name(BSTR* pName) = 0;
    virtual HRESULT get_NumericScale(BYTE* NumericScale) = 0;
    virtual HRESULT put_NumericScale(BYTE numericScale) = 0;
    virtual HRESULT get_OriginalValue(VARIANT* pOriginalValue) = 0;
    virtual HRESULT get_Precision(BYTE* pPrecision) = 0;
    virtual HRESULT put_Precision(BYTE precision) = 0;
    virtual HRESULT get_Type(LONG* pType) = 0;
    virtual HRESULT put_Type(LONG type) = 0;
    virtual HRESULT get_UnderlyingValue(VARIANT* pUnderlyingValue) = 0;
    virtual HRESULT get_value(VARIANT* pValue) = 0;
    virtual HRESULT put_value(VARIANT value) = 0;
    virtual HRESULT AppendChunk(VARIANT Data) = 0;
    virtual HRESULT GetChunk(LONG Length, VARIANT* pvar) = 0;
    virtual HRESULT get_DataFormat(IUnknown** ppiDF) = 0;
    virtual HRESULT put_DataFormat(IUnknown* piDF) = 0;
};
