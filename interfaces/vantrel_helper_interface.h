#pragma once
// IVantrelHelper, the dual interface of the helper object (class VantrelHelper, which clients
// create through the module's class factory): complete substitution of a text by a record, a
// folder or a session, and the splitting of argument lists as the server's functions split them.
// The methods follow IDispatch in the order of the type library.

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

struct IRecordBuffer;
struct IVantrelFolder;
struct IVantrelUser;

// {8572BEA6-52CB-4207-9190-D07715E4464A}
inline constexpr IID IID_IVantrelHelper = {
    0x8572BEA6, 0x52CB, 0x4207, {0x91, 0x90, 0xD0, 0x77, 0x15, 0xE4, 0x46, 0x4A}};

// {E97E496A-2FA0-48A0-8811-44B5C10741C5}
inline constexpr CLSID CLSID_VantrelHelper = {
    0xE97E496A, 0x2FA0, 0x48A0, {0x88, 0x11, 0x44, 0xB5, 0xC1, 0x07, 0x41, 0xC5}};

struct IVantrelHelper : IDispatch {
    static constexpr const IID& kIid = IID_IVantrelHelper;

    // dispid 1: the input substituted again and again by the first object given (pRecord,
    // pFolder, pUser) until no "@", "$" or "#" is left: S_OK; S_FALSE when a pass changed
    // nothing while a mark was left (or the text kept growing); a failing pass's HRESULT with
    // what it left. E_INVALIDARG for a null pOutput or input, and without an object (*pOutput
    // then an empty text).
    virtual HRESULT SubstituteComplete(IVantrelUser* pUser, IVantrelFolder* pFolder,
                                       IRecordBuffer* pRecord, BSTR input, BSTR* pOutput) = 0;
    // dispid 2: passes of the folder's database-specific tokens, then of the record (or else the
    // user), until a pass changes nothing or leaves no mark: the last call's HRESULT (S_FALSE
    // when the text kept growing), or the first failing one. E_INVALIDARG, pOutput untouched,
    // for a null pOutput, input or pFolder, and with neither pRecord nor pUser.
    virtual HRESULT SubstituteComplete_DBSpec(IVantrelUser* pUser, IVantrelFolder* pFolder,
                                              IRecordBuffer* pRecord, BSTR input,
                                              BSTR* pOutput) = 0;
    // dispid 3: the first argument of *input (white space outside quotes and parentheses ends
    // it; enclosing quotes go) in retval; *input becomes the rest after the following white
    // space, null when nothing is left. E_INVALIDARG for a null input or retval.
    virtual HRESULT getnextarg(BSTR* input, BSTR* retval) = 0;
    // dispid 4: the input without its leading white space. E_INVALIDARG for a null input or
    // retval.
    virtual HRESULT skipspace(BSTR input, BSTR* retval) = 0;
    // dispid 5: getnextarg keeping the argument's quotes.
    virtual HRESULT getnextVarg(BSTR* input, BSTR* retval) = 0;
};
