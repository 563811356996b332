#pragma once
// The shell's file list of a drop (CF_HDROP) in the Windows shape: a DROPFILES header in a global
// memory block, followed by the names, each ending in a zero character, and one more zero. The
// names are 8-bit (code page 1252) or, with the wide flag, UTF-16; DragQueryFile gives them in
// the 8-bit form. Reading checks every offset against the block: a names offset past the block
// gives no names, and a name that is not ended before the block ends is not one. Pure functions
// over the block; the block's owner decides on threads.

#include "platform/os/global_memory.h"

#include <string>
#include <vector>

using HDROP = HGLOBAL;

struct POINT {
    LONG x;
    LONG y;
};

struct DROPFILES {
    DWORD pFiles; // offset of the names from the block's start
    POINT pt;     // the drop point
    BOOL fNC;     // the point is in the non-client area
    BOOL fWide;   // the names are UTF-16
};
static_assert(sizeof(DROPFILES) == 20, "the header is an interface");

// The number of names for index 0xFFFFFFFF. Otherwise the name of that index: without a buffer
// its length; with one, at most size - 1 characters and a zero copied, their number. 0 for an
// index past the names or a null block.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);

namespace platform::os {

// A new block of 8-bit names (code page 1252) as the shell writes it, zero-filled and at least
// 21 + 260 bytes per name long, longer where the names need it; null when memory runs out.
HGLOBAL NewDropFilesBlock(const std::vector<std::string>& names);
// Every name of the block in order; empty for none or a null block.
std::vector<std::string> DropFileNames(HDROP drop);

} // namespace platform::os
