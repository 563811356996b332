#pragma once
// The 8-digit date text YYYYMMDD of a date value given as text, as the record statements and the
// working-data context write dates. Pure functions in the calling thread's user locale; nothing
// is kept between calls and nothing throws.

#include "platform/com/com_bstr.h"
#include "platform/com/variant.h"

// out := the YYYYMMDD text of the date that value holds as text: eight leading digits that form
// a valid date are taken as they are; a text of six or more characters is read as a date in the
// user's locale; a shorter text gives the empty text. S_OK, or E_FAIL with an empty out when the
// text is no valid date.
HRESULT FormatVariantDate(const VARIANT& value, CComBSTR& out);

// Copies the eight characters of FormatVariantDate of text to destination (at least 9 bytes when
// terminate is non-zero, else 8), with a terminating NUL when terminate is non-zero: destination,
// or null with destination untouched when the text gives no eight-digit date.
char* VariantDate2JJJJMMDD(char* destination, const char* text, int terminate);
