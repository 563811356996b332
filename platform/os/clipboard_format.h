#pragma once
// Clipboard formats in the Windows shape: the predefined formats the system uses (CF_TEXT,
// CF_HDROP) and formats registered by name, one id from 0xC000 up per name in any letter case,
// the same for every caller in the process. One process-wide table, guarded by its own mutex;
// any thread.

#include "platform/com/win_types.h"

using CLIPFORMAT = WORD;

constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_HDROP = 15;

// The format's id: the one the name (compared without regard to ASCII case) already has, else a
// new one. 0 for a null or empty name, and once every id up to 0xFFFF is taken.
UINT RegisterClipboardFormat(LPCSTR name);
// Copies the registered format's name, as it was first registered, into the buffer (at most size
// - 1 characters and a terminating zero): the number of characters copied. 0 for a predefined or
// unknown format, a null buffer or a size below 1.
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);
