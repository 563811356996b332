#pragma once
// IVantrelSelection, the dual interface of an ordered set of record ids of one folder. Implemented
// by the server's selections; "long" is a 32-bit signed integer. The methods built so far follow
// IDispatch in their type-library order; the others join at their places.

#include "platform/com/dispatch.h"

// {7A1F3C52-5E0B-4B8E-9C41-2D6F8E31B7A4}
inline constexpr IID IID_IVantrelSelection = {
    0x7A1F3C52, 0x5E0B, 0x4B8E, {0x9C, 0x41, 0x2D, 0x6F, 0x8E, 0x31, 0xB7, 0xA4}};

struct IVantrelSelection : IDispatch {
    static constexpr const IID& kIid = IID_IVantrelSelection;

    // The number of records of the selection.
    virtual HRESULT get_Count(LONG* pVal) = 0;
};
