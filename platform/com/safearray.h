#pragma once
// SAFEARRAY: one-dimensional arrays of VARIANT, BSTR or bytes (VT_UI1) that own their elements.
// Element access copies as COM does: GetElement hands out a copy the caller owns, PutElement
// stores a copy and frees the element it replaces. Not synchronised: one array is used by one
// thread at a time; a locked array (AccessData) cannot be destroyed.

#include "platform/com/variant.h"

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

// fFeatures: how the elements are owned.
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_VARIANT = 0x0800;

// A new array with the elements VT_EMPTY, null or 0; null for another element type, another
// number of dimensions or when memory runs out.
SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dimensions, SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements);
// Frees the array and its elements; S_OK for null, DISP_E_ARRAYISLOCKED while it is accessed.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// A deep copy in *out (null for a null array).
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out);

UINT SafeArrayGetDim(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type);
// The bounds of dimension 1 (the only one); the upper bound of an empty array is one below the
// lower. DISP_E_BADINDEX for another dimension.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);

// Copies the element at *index into element (a VARIANT*, BSTR* or BYTE*), which is taken as
// uninitialised and owned by the caller afterwards. DISP_E_BADINDEX outside the bounds.
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* index, void* element);
// Stores a copy of element (a VARIANT*, the BSTR itself, or a BYTE*) at *index.
HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* index, void* element);

// Locks the array and gives the address of its elements; each call is paired with UnaccessData.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
