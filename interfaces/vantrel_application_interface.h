#pragma once
// IVantrelApplication, the dual interface of the application object that makes the sessions, and
// the class id of VantrelApplication, the class a client creates through the module's class
// factory. A session hands the interface back to its client. A method an object does not
// implement answers E_NOTIMPL, as IDispatch's do.

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"

struct IVantrelUser;

// {17D20D02-B102-4931-BDE1-2E37CE5940F1}
inline constexpr IID IID_IVantrelApplication = {
    0x17D20D02, 0xB102, 0x4931, {0xBD, 0xE1, 0x2E, 0x37, 0xCE, 0x59, 0x40, 0xF1}};

// {279CE5E6-CAF0-4A70-829F-BBC8AA108A1D}
inline constexpr CLSID CLSID_VantrelApplication = {
    0x279CE5E6, 0xCAF0, 0x4A70, {0x82, 0x9F, 0xBB, 0xC8, 0xAA, 0x10, 0x8A, 0x1D}};

struct IVantrelApplication : IDispatch {
    static constexpr const IID& kIid = IID_IVantrelApplication;

    // dispid 1: logs the user in with the password and the start options (blank-separated
    // words) and gives the new session with one reference for the caller. S_OK, E_POINTER, or
    // the login's refusal: 0x50000001 no database, 0x50000002 account expired, 0x50000003 invalid
    // login, 0x50000004 no configuration, 0x50000005 no user profile name (the codes 1, 4 and 5
    // with bit 31 set when a start option is "-web"); no session is left after a failure.
    virtual HRESULT GetUser(BSTR Name, BSTR pwd, BSTR startOptions, IVantrelUser** ppUser) {
        (void)Name, (void)pwd, (void)startOptions, (void)ppUser;
        return E_NOTIMPL;
    }
    // dispid 2, property get: the module's file version, "major,minor,build,revision".
    virtual HRESULT get_Version(BSTR* pVal) {
        (void)pVal;
        return E_NOTIMPL;
    }
};
