#pragma once
// IRecordBuffer, the dual interface of one record of a folder: its fields by position or name,
// its symbols (items beginning with ".."), its key condition and its writes. Implemented by the
// server's record buffers; "long" is a 32-bit signed integer.

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

struct IVantrelFolder;
struct IWydField;

// {43608817-4622-42F8-881B-9B7C3E9A5D4A}
inline constexpr IID IID_IRecordBuffer = {
    0x43608817, 0x4622, 0x42F8, {0x88, 0x1B, 0x9B, 0x7C, 0x3E, 0x9A, 0x5D, 0x4A}};

// The methods follow IDispatch in the order of the type library.
struct IRecordBuffer : IDispatch {
    static constexpr const IID& kIid = IID_IRecordBuffer;

    virtual HRESULT get_RecID(LONG* pVal) = 0;
    virtual HRESULT put_RecID(LONG newVal) = 0;
    virtual HRESULT get_KeyWhere(BSTR* pVal) = 0;
    virtual HRESULT get_FieldCount(LONG* pVal) = 0;
    virtual HRESULT GetField(VARIANT Item, IWydField** ppField) = 0;
    virtual HRESULT Substitute(BSTR TextIn, BSTR* pTextOut) = 0;
    virtual HRESULT CheckCondition(BSTR Name, VARIANT_BOOL* pValue) = 0;
    [[nodiscard]] virtual HRESULT Load(IRecordBuffer* pRec) = 0;
    virtual HRESULT Merge(IRecordBuffer* pRec) = 0;
    [[nodiscard]] virtual HRESULT Duplicate(IRecordBuffer** ppBuffer) = 0;
    // The writes answer 0 for success, a positive system error number or -1.
    [[nodiscard]] virtual HRESULT Insert() = 0;
    [[nodiscard]] virtual HRESULT Update() = 0;
    [[nodiscard]] virtual HRESULT Delete() = 0;
    virtual HRESULT GetValue(VARIANT Item, VARIANT* pVal) = 0;
    virtual HRESULT SetValue(VARIANT Item, VARIANT newVal) = 0;
    virtual HRESULT get_Folder(IVantrelFolder** pVal) = 0;
    virtual HRESULT get_EntityType(BSTR* pVal) = 0;
    virtual HRESULT CallFunction(BSTR FuncName, BSTR Arg, BSTR Text, LONG* ret) = 0;
    [[nodiscard]] virtual HRESULT get_ElementRights(LONG* pVal) = 0;
    virtual HRESULT CallStrFunction(BSTR FuncName, BSTR Arg, BSTR Text, BSTR* ret) = 0;
};
