#pragma once
// BSTR: a 16-bit text (char16_t) in its own allocation, with its byte length in the 4 bytes before
// the text and a 16-bit NUL after it; the text may hold NULs. A null BSTR is the empty text
// (length 0). The Sys* functions are thread-safe; the caller owns what they allocate.

#include "platform/com/win_types.h"

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

// A copy of the NUL-terminated text; null for a null text or when memory runs out.
BSTR SysAllocString(LPCOLESTR text);
// A BSTR of length characters copied from text (zeros when text is null); null when memory runs
// out.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
// A BSTR of length bytes copied from bytes (zeros when bytes is null); its length in characters
// is length / 2. Null when memory runs out.
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
// Replaces *bstr by a copy of text (which may lie inside *bstr); TRUE, or FALSE with *bstr
// unchanged when memory runs out.
INT SysReAllocString(BSTR* bstr, LPCOLESTR text);
INT SysReAllocStringLen(BSTR* bstr, LPCOLESTR text, UINT length);
// Frees the BSTR; null is accepted.
void SysFreeString(BSTR bstr);
// The length in characters / in bytes; 0 for null.
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);
