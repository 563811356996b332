#pragma once
// The calling thread's last error code in the Windows shape, set by the platform calls that say
// so (the errno of the failing system call). Thread-local: each thread sees only its own code.

#include "platform/com/win_types.h"

// The code the calling thread's last failing platform call stored.
DWORD GetLastError();
void SetLastError(DWORD code);
