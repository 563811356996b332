#pragma once
// IRecBufFunction, the client's callback that a selection's EnumSelection calls once per record:
// Execute receives the record and sets the stop value to non-zero to end the enumeration.
// Implemented by clients and by the server's own enumerations; "long" is a 32-bit signed integer.

#include "platform/com/unknown.h"

struct IRecordBuffer;

// {5C0E6B21-7D34-4F1A-A2E8-3B9C41D07F65}
inline constexpr IID IID_IRecBufFunction = {
    0x5C0E6B21, 0x7D34, 0x4F1A, {0xA2, 0xE8, 0x3B, 0x9C, 0x41, 0xD0, 0x7F, 0x65}};

// Not dual: its one method follows IUnknown.
struct IRecBufFunction : IUnknown {
    static constexpr const IID& kIid = IID_IRecBufFunction;

    virtual HRESULT Execute(IRecordBuffer* pRecord, LONG* pStop) = 0;
};
