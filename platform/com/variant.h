#pragma once
// VARIANT, the tagged value of the automation interfaces, with its value types (VARIANT_BOOL,
// DATE, CY, DECIMAL), the VT_ codes and VariantInit/Clear/Copy/ChangeType. A VARIANT owns what it
// holds by value (BSTR, interface reference, array) and frees it in VariantClear; a VT_BYREF
// VARIANT owns nothing. Not synchronised: one VARIANT is used by one thread at a time.

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"

using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
// Days since 1899-12-30 00:00; the fraction is the time of day (for negative values too, so
// -1.25 is 1899-12-29 06:00).
using DATE = double;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Currency: the amount times 10000 in a signed 64-bit integer.
union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};

// A decimal number: (Hi32 * 2^64 + Lo64) / 10^scale, negative when sign is DECIMAL_NEG; scale is
// 0 to 28. In a VARIANT it overlays the whole value, wReserved lying over vt, so decVal is set
// before vt.
struct DECIMAL {
    USHORT wReserved;
    union {
        struct {
            BYTE scale;
            BYTE sign;
        };
        USHORT signscale;
    };
    ULONG Hi32;
    union {
        struct {
            ULONG Lo32;
            ULONG Mid32;
        };
        ULONGLONG Lo64;
    };
};
static_assert(sizeof(DECIMAL) == 16);
constexpr BYTE DECIMAL_NEG = 0x80;
constexpr BYTE DECIMAL_MAX_SCALE = 28;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_RECORD = 36,
    VT_INT_PTR = 37,
    VT_UINT_PTR = 38,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_STREAM = 66,
    VT_STORAGE = 67,
    VT_STREAMED_OBJECT = 68,
    VT_STORED_OBJECT = 69,
    VT_BLOB_OBJECT = 70,
    VT_CF = 71,
    VT_CLSID = 72,
    VT_VERSIONED_STREAM = 73,
    VT_BSTR_BLOB = 0x0FFF,
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_ILLEGAL = 0xFFFF,
    VT_ILLEGALMASKED = 0x0FFF,
    VT_TYPEMASK = 0x0FFF,
};

struct SAFEARRAY;

struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                float fltVal;
                double dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                float* pfltVal;
                double* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                VARIANT* pvarVal;
                DECIMAL* pdecVal;
                void* byref;
            };
        };
        DECIMAL decVal;
    };
};
static_assert(sizeof(VARIANT) == sizeof(DECIMAL));
using VARIANTARG = VARIANT;

// VariantChangeType flag: a VT_BOOL becomes the text "True" or "False" in place of "-1" or "0".
constexpr USHORT VARIANT_ALPHABOOL = 0x2;

// A VARIANT holds by value the types VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_I8, VT_UI1, VT_R4, VT_R8,
// VT_CY, VT_DATE, VT_BSTR, VT_BOOL, VT_ERROR, VT_DECIMAL, VT_UNKNOWN, VT_DISPATCH, arrays
// (VT_ARRAY) of VT_VARIANT, VT_BSTR or VT_UI1, and VT_BYREF to any of these or to a VT_VARIANT.
// Any other type gives DISP_E_BADVARTYPE.

// Makes the VARIANT VT_EMPTY without looking at what it held.
void VariantInit(VARIANT* value);
// Frees what the VARIANT holds and makes it VT_EMPTY; DISP_E_BADVARTYPE leaves it unchanged.
HRESULT VariantClear(VARIANT* value);
// Makes *dest a deep copy of *source (BSTRs and arrays copied, interfaces AddRef'd, VT_BYREF
// copied as the reference), then frees dest's old value (source may lie inside it). A bad type
// of either leaves dest unchanged; when memory runs out dest is left VT_EMPTY. The same VARIANT
// as both is left alone.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// Makes *dest the value of *source converted to type (source and dest may be the same VARIANT);
// on failure dest is unchanged. Conversions between VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_I8,
// VT_UI1, VT_R4, VT_R8, VT_CY, VT_DATE, VT_DECIMAL, VT_BOOL and VT_BSTR as COM makes them (texts
// in the user's locale, see variant_text.h), VT_UNKNOWN <-> VT_DISPATCH by QueryInterface, VT_ERROR
// and VT_ARRAY | VT_VARIANT only to themselves; a VT_BYREF source is read through. Results:
// DISP_E_TYPEMISMATCH (no such conversion, text that is no value), DISP_E_OVERFLOW (out of the
// target's range), DISP_E_BADVARTYPE (a type outside the list), E_OUTOFMEMORY. Anything converts
// to VT_EMPTY; only VT_NULL and VT_EMPTY convert to VT_NULL, and VT_NULL to nothing else; VT_EMPTY
// gives 0, "" or false.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE type);
