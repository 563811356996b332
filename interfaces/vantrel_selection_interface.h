#pragma once
// IVantrelSelection, the dual interface of an ordered set of record ids of one folder, defined by
// criteria and a sort field. Implemented by the server's selections; its 29 methods follow
// IDispatch in their type-library order; "long" is a 32-bit signed integer.

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

struct IRecBufFunction;
struct IRecordBuffer;
struct IVantrelFolder;

// {7A1F3C52-5E0B-4B8E-9C41-2D6F8E31B7A4}
inline constexpr IID IID_IVantrelSelection = {
    0x7A1F3C52, 0x5E0B, 0x4B8E, {0x9C, 0x41, 0x2D, 0x6F, 0x8E, 0x31, 0xB7, 0xA4}};

struct IVantrelSelection : IDispatch {
    static constexpr const IID& kIid = IID_IVantrelSelection;

    // Removing entries: by record id, by position, all.
    [[nodiscard]] virtual HRESULT RemoveRecId(LONG RecID) = 0;
    [[nodiscard]] virtual HRESULT Remove(LONG Pos) = 0;
    [[nodiscard]] virtual HRESULT RemoveAll() = 0;
    // The position of a record id (-1 when absent), the sort value at a position, and the position
    // nearest to a sort value.
    virtual HRESULT GetPosAtRecId(LONG RecID, LONG* pPos) = 0;
    virtual HRESULT GetSortValueAt(LONG Pos, BSTR* pSortValue) = 0;
    virtual HRESULT GetPosNearSortValue(BSTR SortValue, LONG* pPos) = 0;
    // The criteria and the sort field of the query.
    virtual HRESULT AddANDCriterium(BSTR Field, BSTR value, BSTR Operator) = 0;
    virtual HRESULT AddORCriterium(BSTR Field, BSTR value, BSTR Operator) = 0;
    virtual HRESULT ClearCriteria() = 0;
    virtual HRESULT SetSortFields(BSTR Fields, BSTR SortDirection) = 0;
    // Whether the query runs, and running it.
    virtual HRESULT IsUpdateRunning(VARIANT_BOOL* pResult) = 0;
    [[nodiscard]] virtual HRESULT DoUpdate() = 0;
    // The number of records of the selection.
    [[nodiscard]] virtual HRESULT get_Count(LONG* pVal) = 0;
    // The folder the selection belongs to; it cannot be replaced.
    virtual HRESULT get_Folder(IVantrelFolder** pVal) = 0;
    virtual HRESULT put_Folder(IVantrelFolder* newVal) = 0;
    virtual HRESULT Clone(IVantrelSelection** ppSelection) = 0;
    // Record ids and records by position; putting only appends.
    [[nodiscard]] virtual HRESULT GetRecId(LONG Pos, LONG* pRecId) = 0;
    virtual HRESULT PutRecId(LONG Pos, LONG RecID) = 0;
    [[nodiscard]] virtual HRESULT GetRecordAt(LONG Pos, IRecordBuffer** ppBuffer) = 0;
    virtual HRESULT PutRecordAt(LONG Pos, IRecordBuffer* ppBuffer) = 0;
    // The first record with the key values of pBuffer when it is in the selection, and the number
    // found.
    [[nodiscard]] virtual HRESULT GetRecordByKey(IRecordBuffer* pBuffer, IRecordBuffer** ppBuffer,
                                                 LONG* pCountRecBuf) = 0;
    // The record of that record id when it is in the selection, else null.
    [[nodiscard]] virtual HRESULT GetRecordAtRecId(LONG RecID, IRecordBuffer** ppBuffer) = 0;
    // Free condition texts joined with AND or OR.
    virtual HRESULT And(BSTR Criterium) = 0;
    virtual HRESULT Or(BSTR Criterium) = 0;
    // Stops a running read at its next row.
    virtual HRESULT BreakUpdate() = 0;
    // Calls the callback for each record in order until it asks to stop.
    [[nodiscard]] virtual HRESULT EnumSelection(IRecBufFunction* pRecBufFunc) = 0;
    // The selection written to, and rebuilt from, the head of an object list (its address).
    virtual HRESULT Serialize(LONG pObjectList) = 0;
    virtual HRESULT DeSerialize(LONG pOb) = 0;
    // Whether records match the criteria but may not be read.
    virtual HRESULT HasHiddenElements(VARIANT_BOOL* pRetval) = 0;
};
