#pragma once
// IVantrelFolder, the dual interface of a folder (one configured table or view): its name, the
// substitution of texts, its field descriptions, new record buffers, its entity type, its
// implementing object and its session. Implemented by the server's folders; "long" is a 32-bit
// signed integer. The methods built so far follow IDispatch in their type-library order; the
// others join at their places.

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "session/wyd_field_interface.h"

struct IRecordBuffer;
struct IVantrelUser;
struct IViewBase;

// {32D2BA24-0C3D-4C8C-8D4D-DCA615918E29}
inline constexpr IID IID_IVantrelFolder = {
    0x32D2BA24, 0x0C3D, 0x4C8C, {0x8D, 0x4D, 0xDC, 0xA6, 0x15, 0x91, 0x8E, 0x29}};

struct IVantrelFolder : IDispatch {
    static constexpr const IID& kIid = IID_IVantrelFolder;

    virtual HRESULT get_Name(BSTR* pVal) = 0;
    // The text with its database-specific tokens, or else its substitution calls, resolved.
    virtual HRESULT Substitute(BSTR InputString, BSTR* pVal) = 0;
    virtual HRESULT CreateBuffer(IRecordBuffer** ppBuffer) = 0;
    virtual HRESULT GetFieldLen(LONG FieldNo, LONG* pLen) = 0;
    virtual HRESULT GetFieldType(LONG FieldNo, FieldTypeEnum* pLen) = 0;
    virtual HRESULT GetFieldDec(LONG FieldNo, LONG* pLen) = 0;
    virtual HRESULT GetFieldName(LONG FieldNo, BSTR* pName) = 0;
    virtual HRESULT GetFieldNo(BSTR FieldName, LONG* pFieldNo) = 0;
    virtual HRESULT get_EntityType(BSTR* pVal) = 0;
    // The record of that record id, read through the folder's record cache.
    virtual HRESULT GetRecordAtRecId(LONG RecID, IRecordBuffer** ppBuffer) = 0;
    // Drops the cached record of that record id (-1: every cached record); the view is not used.
    virtual HRESULT InvalidateCacheAtRecId(IViewBase* pView, LONG RecID) = 0;
    // A 32-bit handle of the implementing object, for the server's own use.
    virtual HRESULT get_Class(LONG* pVal) = 0;
    virtual HRESULT get_User(IVantrelUser** pVal) = 0;
};
