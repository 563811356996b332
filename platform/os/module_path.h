#pragma once
// File names of loaded modules in the Windows shape. A module handle is either a handle from
// dlopen or the base address of a loaded object (dladdr's dli_fbase); null is the executable.
// Any thread; no lock.

#include "platform/com/win_types.h"

// Copies the full path of the module's file into buffer (room for size characters with the NUL)
// and returns its length. A longer path is cut to size - 1 characters, terminated, and size is
// returned. 0 for an unknown module, a path that cannot be read, or a size of 0.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
