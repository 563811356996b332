#pragma once
// Shared libraries in the Windows shape over dlopen: LoadLibrary, GetProcAddress, FreeLibrary.
// A library name ending in ".dll" (any case) stands for the same name ending in ".so", so names
// written for Windows load their Linux build. A failed load stores its errno for GetLastError and
// keeps the loader's text for the calling thread. A path is the system's name (disk_path.h). Any
// thread.

#include "platform/com/win_types.h"

#include <string>

// The address of an exported function; callers cast it to the function's own type (a function
// type without arguments and result, which the compiler lets stand for any other).
using FARPROC = void (*)();

// Loads the library (the name as LibraryFileName gives it; a name without "/" is searched the
// way the system's loader searches) with all its symbols bound now: its handle, or null. On
// failure GetLastError gives the errno of the failure (ENOENT for a missing file, EACCES for one
// that cannot be read, ENOEXEC for a file that is no library) and LastLoadErrorText the
// loader's text.
HMODULE LoadLibrary(const char* name);
// The address of the exported symbol, or null (GetLastError: ENOENT; EBADF for no library).
FARPROC GetProcAddress(HMODULE library, const char* name);
// Drops one load of the library: TRUE, or FALSE for no library or a refused unload.
BOOL FreeLibrary(HMODULE library);

namespace platform::os {

// The file name a library name stands for: a final ".dll" (any case) becomes ".so".
std::string LibraryFileName(const char* name);
// The loader's text for the calling thread's last failed LoadLibrary; empty before one.
std::string LastLoadErrorText();

} // namespace platform::os
