#pragma once
// CompareStringA: the order of two texts (code page 1252) in the user's locale, case-sensitive.
// Pure function, any thread.

#include "platform/os/locale_info.h"

constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// Compares length1 characters of text1 with length2 of text2 (a negative length: up to the NUL)
// by the collation of the user's locale (the calling thread's). Only texts of the same characters
// are CSTR_EQUAL: two texts that the collation does not tell apart are ordered by their
// characters, so that "equal" never hides a change. 0 when locale is not LOCALE_USER_DEFAULT,
// flags are not 0 or a text is null.
int CompareStringA(LCID locale, DWORD flags, LPCSTR text1, int length1, LPCSTR text2, int length2);
