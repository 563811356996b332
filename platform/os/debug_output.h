#pragma once
// Debugger output in the Windows shape. There is no debugger channel here: the text goes to
// standard error when the environment variable VANTREL_DEBUG_OUTPUT is set and not empty, else
// nowhere. Any thread; no lock.

// Writes text (nothing for null) as it is, without adding a newline.
void OutputDebugStringA(const char* text);
