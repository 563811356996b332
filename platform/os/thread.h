#pragma once
// Thread identity in the Windows shape: a 32-bit id of the calling thread (the kernel's thread
// id), unique among the live threads of the machine. No lock; never fails.

#include "platform/com/win_types.h"

// The id of the calling thread.
DWORD GetCurrentThreadId();
