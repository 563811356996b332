#pragma once
// Loadable libraries in the Windows shape, over dlopen: a library is loaded with every symbol
// bound at once and its symbols kept to itself, and one rule for names holds for every caller: a
// name ending in ".dll" (any case) stands for the same name ending in ".so". A failed load leaves
// a code for GetLastError (the errno dlopen left, else ENOEXEC) and dlerror's text as the system's
// error text, both for the calling thread. Any thread.

#include "platform/com/win_types.h"

#include <string>

// The library of that name (after the name rule; a name without "/" is searched as dlopen
// searches), or null.
HMODULE LoadLibrary(const char* name);
// The address of the library's export of that name, or null.
void* GetProcAddress(HMODULE module, const char* name);
// Drops one load of the library: TRUE, or FALSE for a null or unknown handle.
BOOL FreeLibrary(HMODULE module);

namespace platform::os {

// The file name a library name stands for: a final ".dll" (any case) becomes ".so".
std::string LibraryFileName(const char* name);
// The system's text of the calling thread's last failed LoadLibrary; empty before one failed.
std::string LoadLibraryErrorText();

} // namespace platform::os
