#pragma once
// IStream, a byte stream with a position, and the stream on a global memory block that clipboard
// data travels in (CreateStreamOnHGlobal): reading, writing (the block grows as needed, a gap
// left by a seek past the end is zero) and seeking. A stream is used by one thread at a time.

#include "platform/com/unknown.h"
#include "platform/os/global_memory.h"

// {FE7E147E-8D9F-4734-A945-5490EED49F14}
inline constexpr IID IID_IStream = {
    0xFE7E147E, 0x8D9F, 0x4734, {0xA9, 0x45, 0x54, 0x90, 0xEE, 0xD4, 0x9F, 0x14}};

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

struct IStream : IUnknown {
    static constexpr const IID& kIid = IID_IStream;

    // Reads up to size bytes from the position on: S_OK, also when fewer were there (*read, when
    // given, says how many), E_POINTER for a null buffer.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    // Writes size bytes at the position: S_OK, or E_OUTOFMEMORY (nothing written).
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
    // Moves the position relative to the start, the position or the end: S_OK, or
    // E_INVALIDARG for an unknown origin or a position before the start (the position unchanged).
    virtual HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* position) = 0;
};

// A new stream over the block (its size is the stream's). With deleteOnRelease the stream frees
// the block when it goes, else the caller keeps the block; a null block gives a new empty one,
// which the stream always frees.
// S_OK, E_POINTER for a null result, E_OUTOFMEMORY.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream);
