#pragma once
// VarCmp: the order of two VARIANT values as the automation layer compares them. Numbers of any
// type compare by value (exactly for integers, currency and decimals, as doubles where a float,
// double or date takes part), texts by their characters in the user's locale. Pure function, any
// thread.

#include "platform/com/variant.h"
#include "platform/os/locale_info.h"

constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
constexpr HRESULT VARCMP_NULL = 3;

// VARCMP_LT, VARCMP_EQ or VARCMP_GT for left against right; VARCMP_NULL when either is VT_NULL.
// VT_EMPTY counts as 0 against a number, as "" against a text, and equals VT_EMPTY. Texts are
// equal only when their characters are; their order is the collation of the user's locale.
// E_INVALIDARG for a null VARIANT, a locale other than LOCALE_USER_DEFAULT or flags other than
// 0; DISP_E_TYPEMISMATCH for a text against a number and for any other type (objects, arrays,
// errors, references).
HRESULT VarCmp(const VARIANT* left, const VARIANT* right, LCID locale, ULONG flags);
