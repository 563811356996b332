#pragma once
// The process's current directory in the Windows shape, by the system's names (disk_path.h). The
// directory is shared by all threads of the process; these calls take no lock.

#include "platform/com/win_types.h"

// Copies the current directory into buffer (room for size characters with the NUL) and returns
// its length without the NUL. When the buffer is too small (or null), returns the room needed
// with the NUL and leaves the buffer alone; 0 when the directory cannot be read.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
// Changes the current directory; TRUE on success, FALSE (errno set) otherwise.
BOOL SetCurrentDirectoryA(const char* path);
