#pragma once
// Millisecond tick count in the Windows shape: a monotonic clock, cut to 32 bits, so it wraps
// after about 49.7 days; differences are taken in unsigned 32-bit arithmetic. Any thread.

#include "platform/com/win_types.h"

// Milliseconds of the monotonic clock (since boot), modulo 2^32.
DWORD GetTickCount();
