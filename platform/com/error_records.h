#pragma once
// OLE DB-style error records: one error object that holds several errors (a data provider's
// chain of messages). The object is set as the thread's error info like any other; a reader asks
// that error info for IErrorRecords, reads the count and takes each record as an IErrorInfo.
// Records are numbered from 0 in the order they were added; the object's own IErrorInfo answers
// with record 0 (empty texts when there is none). Adding and reading are safe from any thread.

#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"

// {0C733A67-2A1C-11CE-ADE5-00AA0044773D}
inline constexpr IID IID_IErrorRecords = {
    0x0C733A67, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};

// The fixed part of a record: its result, the provider's own (native) error number, the class
// and interface that raised it and the dispatch id of the method.
struct ERRORINFO {
    HRESULT hrError;
    DWORD dwMinor;
    CLSID clsid;
    IID iid;
    DISPID dispid;
};

struct IErrorRecords : IUnknown {
    static constexpr const IID& kIid = IID_IErrorRecords;

    // Appends a record; the texts are copied (null is the empty text).
    virtual HRESULT AddErrorRecord(const ERRORINFO* basic, LPCOLESTR description, LPCOLESTR source,
                                   LPCOLESTR helpFile, DWORD helpContext) = 0;
    // DISP_E_BADINDEX for a record number at or past the count.
    virtual HRESULT GetBasicErrorInfo(ULONG record, ERRORINFO* basic) = 0;
    // The record as a new error object (its GUID is the record's iid); the locale is accepted
    // for the texts of a later locale-aware provider and not used.
    virtual HRESULT GetErrorInfo(ULONG record, LCID locale, IErrorInfo** info) = 0;
    virtual HRESULT GetRecordCount(ULONG* count) = 0;
};

namespace platform::com {

// A new error object without records (one reference for the caller).
HRESULT CreateErrorRecords(IErrorRecords** records);

} // namespace platform::com
