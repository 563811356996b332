#pragma once
// Record binding: a row object of the caller (derived from CADORecordBinding) names fixed
// buffers for columns by position; after every move of the recordset the buffers hold the
// current row and each status word says how its value arrived (adFldOK, adFldNull, adFldTruncated
// for a text cut to fit, adFldCantConvertValue, adFldDataOverflow). Texts of adChar/adVarChar
// buffers are code page 1252 with a NUL, of adWChar/adVarWChar buffers UTF-16 with a NUL.
// Bindable types: adInteger, adSmallInt, adBigInt, adDouble, adSingle, adBoolean (VARIANT_BOOL),
// adDate/adDBTimeStamp (DATE), adChar, adVarChar, adWChar, adVarWChar.

#include "platform/ado/ado_types.h"
#include "platform/com/unknown.h"

#include <vector>

struct ADO_BINDING_ENTRY {
    ULONG ordinal;     // the column, from 1
    DataTypeEnum type; // the type of the buffer
    void* buffer;
    ULONG bufferSize; // bytes
    ULONG* status;    // may be null
};

class CADORecordBinding {
public:
    virtual ~CADORecordBinding() = default;
    // The binding table of this object: entries pointing into the object itself.
    virtual std::vector<ADO_BINDING_ENTRY> GetADOBindingEntries() = 0;
};

// {232FB5E7-5EC4-40FA-A3BA-1BA00C0B0E30}
inline constexpr IID IID_IADORecordBinding = {
    0x232FB5E7, 0x5EC4, 0x40FA, {0xA3, 0xBA, 0x1B, 0xA0, 0x0C, 0x0B, 0x0E, 0x30}};

struct IADORecordBinding : IUnknown {
    static constexpr const IID& kIid = IID_IADORecordBinding;

    // Binds the row object (which must outlive the binding) and fills it from the current row;
    // adErrInvalidArgument for an entry of no column or type, or a buffer too small for its type.
    virtual HRESULT BindToRecordset(CADORecordBinding* row) = 0;
};
