#pragma once
// The two sides of a drag and a drop in the Windows shape: IDataObject, through which a drop
// target reads the dropped data (enumerate its formats, ask whether a format is there, get the
// data in a format and item index), and IDataSource, into which a drag source caches data under
// formats. The drop effects and the mouse-key bits of a drop. A client passes these objects to
// the server as handles (unknown_handles.h).

#include "platform/com/storage_medium.h"

// {07DA9935-FC72-4A66-9D70-3D60A00CD362}
inline constexpr IID IID_IDataObject = {
    0x07DA9935, 0xFC72, 0x4A66, {0x9D, 0x70, 0x3D, 0x60, 0xA0, 0x0C, 0xD3, 0x62}};
// {698D4B67-D883-40E9-85F6-60509E33DECE}
inline constexpr IID IID_IDataSource = {
    0x698D4B67, 0xD883, 0x40E9, {0x85, 0xF6, 0x60, 0x50, 0x9E, 0x33, 0xDE, 0xCE}};

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

constexpr DWORD MK_SHIFT = 0x0004;
constexpr DWORD MK_CONTROL = 0x0008;

struct IDataObject : IUnknown {
    static constexpr const IID& kIid = IID_IDataObject;

    // The offered format of that position: S_OK, S_FALSE past the last one, E_POINTER.
    virtual HRESULT EnumFormat(ULONG index, FORMATETC* format) = 0;
    // S_OK when data of the format, aspect and item index is there on one of the media asked
    // for; DV_E_FORMATETC when not; E_POINTER.
    virtual HRESULT QueryGetData(const FORMATETC* format) = 0;
    // That data on a medium the caller releases (ReleaseStgMedium): a global block as a copy, a
    // stream or storage with a new reference. DV_E_FORMATETC when it is not there.
    virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
};

struct IDataSource : IUnknown {
    static constexpr const IID& kIid = IID_IDataSource;

    // Takes over the medium as the data of the format (a null format: the content aspect, item
    // -1, the medium's own kind), replacing data cached under the same format, aspect and item.
    // The caller's medium is left empty, also on a failure (E_POINTER, E_INVALIDARG for an
    // empty medium, E_OUTOFMEMORY), which releases it.
    virtual HRESULT CacheData(CLIPFORMAT format, STGMEDIUM* medium, const FORMATETC* details) = 0;
    // The same for a global memory block, which the source then owns.
    virtual HRESULT CacheGlobalData(CLIPFORMAT format, HGLOBAL block, const FORMATETC* details) = 0;
};
