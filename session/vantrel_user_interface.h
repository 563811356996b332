#pragma once
// IVantrelUser, the dual interface of a logged-in session towards the client. Implemented by the
// session; "long" is a 32-bit signed integer. The methods built so far follow IDispatch in their
// type-library order; the others join at their places.

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"

// {CFE91F9E-36A9-4208-ACE8-088D333FE191}
inline constexpr IID IID_IVantrelUser = {
    0xCFE91F9E, 0x36A9, 0x4208, {0xAC, 0xE8, 0x08, 0x8D, 0x33, 0x3F, 0xE1, 0x91}};

struct IVantrelUser : IDispatch {
    static constexpr const IID& kIid = IID_IVantrelUser;

    // The text with its dollar references and substitution calls expanded for the session.
    virtual HRESULT Substitute(BSTR inStr, BSTR* outStr) = 0;
};
