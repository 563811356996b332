#pragma once
// The name of this computer in the Windows shape (the host name). Any thread; no lock.

#include "platform/com/win_types.h"

// Copies the computer name into buffer (room for *size characters with the terminating NUL) and
// sets *size to its length without the NUL: TRUE. When the buffer is too small, sets *size to the
// room needed (with the NUL) and returns FALSE; FALSE also when the name cannot be read.
BOOL GetComputerNameA(char* buffer, DWORD* size);
