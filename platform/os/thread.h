#pragma once
// Thread and process identity in the Windows shape: a 32-bit id of the calling thread (the
// kernel's thread id) and of the process. Both are cached (per thread, per process) and asked
// of the kernel again in a forked child. No lock; never fail.

#include "platform/com/win_types.h"

// The id of the calling thread.
DWORD GetCurrentThreadId();
// The id of the calling process.
DWORD GetCurrentProcessId();
