#pragma once
// COM error information: IErrorInfo (an error's description, source, interface id and help),
// ICreateErrorInfo to fill a new one (or one made from its texts), and the calling thread's
// current error (SetErrorInfo, GetErrorInfo). Each thread has its own current error; an error
// object may be read from any thread. Texts handed out are new BSTRs that the caller frees.

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"

#include <string_view>

// {1CF2B120-547D-101B-8E65-08002B2BD119}
inline constexpr IID IID_IErrorInfo = {
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
// {22F03340-547D-101B-8E65-08002B2BD119}
inline constexpr IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

struct IErrorInfo : IUnknown {
    static constexpr const IID& kIid = IID_IErrorInfo;

    // The id of the interface that raised the error.
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};

struct ICreateErrorInfo : IUnknown {
    static constexpr const IID& kIid = IID_ICreateErrorInfo;

    // Texts are copied; null is the empty text.
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPCOLESTR source) = 0;
    virtual HRESULT SetDescription(LPCOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPCOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};

// A new, empty error object (one reference for the caller); ask it for IErrorInfo when filled.
HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Makes info (null: none) the calling thread's current error, holding a reference to it.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands the calling thread's current error to the caller (its reference) and clears it: S_OK, or
// S_FALSE with null when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

namespace platform::com {

// A new error object that holds the description and the source (empty: none); null when none can
// be made.
CComPtr<IErrorInfo> ErrorInfoOf(std::u16string_view description, std::u16string_view source = {});

} // namespace platform::com
