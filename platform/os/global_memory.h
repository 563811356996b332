#pragma once
// Global memory blocks in the Windows shape, as clipboard data and drag-and-drop media carry
// them: a block is made with a size, zero-filled, and reached through its handle. Every block is
// movable: resizing keeps the handle. A block is used by one thread at a time; the handle
// belongs to whoever the medium that holds it says (GlobalFree ends it).

#include "platform/com/win_types.h"

#include <cstddef>

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of size bytes, all zero (whatever the flags say); null when memory runs out.
HGLOBAL GlobalAlloc(UINT flags, std::size_t size);
// Resizes the block, new bytes zero: the handle, or null (the block unchanged) when memory runs
// out or the handle is null.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t size, UINT flags);
// The block's bytes (valid until it is resized or freed); null for a null handle or an empty
// block. GlobalUnlock ends the use and answers FALSE, as for a block no longer locked.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
// The block's size; 0 for a null handle.
std::size_t GlobalSize(HGLOBAL block);
// Frees the block: null (a null handle is ignored).
HGLOBAL GlobalFree(HGLOBAL block);
