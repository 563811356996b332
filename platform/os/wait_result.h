#pragma once
// The results of a wait in the Windows shape and the "wait forever" time-out. Plain constants;
// any thread.

#include "platform/com/win_types.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
