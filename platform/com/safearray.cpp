#include "platform/com/safearray.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

VARIANT* Variants(SAFEARRAY* array) {
    return static_cast<VARIANT*>(array->pvData);
}
BSTR* Bstrs(SAFEARRAY* array) {
    return static_cast<BSTR*>(array->pvData);
}
BYTE* Bytes(SAFEARRAY* array) {
    return static_cast<BYTE*>(array->pvData);
}

BSTR CopyBstr(BSTR text) {
    return SysAllocStringByteLen(reinterpret_cast<LPCSTR>(text), SysStringByteLen(text));
}

// The position of *index inside the array; false when it lies outside.
bool Position(SAFEARRAY* array, const LONG* index, ULONG* position) {
    const long long offset = static_cast<long long>(*index) - array->rgsabound[0].lLbound;
    if (offset < 0 || offset >= static_cast<long long>(array->rgsabound[0].cElements))
        return false;
    *position = static_cast<ULONG>(offset);
    return true;
}

void FreeElements(SAFEARRAY* array) {
    const ULONG count = array->rgsabound[0].cElements;
    for (ULONG i = 0; i < count; ++i) {
        if (array->fFeatures & FADF_VARIANT)
            VariantClear(&Variants(array)[i]);
        else if (array->fFeatures & FADF_BSTR)
            SysFreeString(Bstrs(array)[i]);
    }
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dimensions, SAFEARRAYBOUND* bounds) {
    if (dimensions != 1 || bounds == nullptr)
        return nullptr;
    return SafeArrayCreateVector(type, bounds->lLbound, bounds->cElements);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements) {
    USHORT features;
    ULONG size;
    switch (type) {
    case VT_VARIANT:
        features = FADF_VARIANT, size = sizeof(VARIANT);
        break;
    case VT_BSTR:
        features = FADF_BSTR, size = sizeof(BSTR);
        break;
    case VT_UI1:
        features = 0, size = 1;
        break;
    default:
        return nullptr;
    }
    // Every element must have an index that a LONG can hold.
    if (elements > 0 &&
        static_cast<long long>(lowerBound) + elements - 1 > std::numeric_limits<LONG>::max())
        return nullptr;
    SAFEARRAY* array = new (std::nothrow) SAFEARRAY{};
    if (array == nullptr)
        return nullptr;
    array->pvData = std::calloc(elements > 0 ? elements : 1, size);
    if (array->pvData == nullptr) {
        delete array;
        return nullptr;
    }
    array->cDims = 1;
    array->fFeatures = features;
    array->cbElements = size;
    array->rgsabound[0] = {elements, lowerBound};
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr)
        return S_OK;
    if (array->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    FreeElements(array);
    std::free(array->pvData);
    delete array;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out) {
    if (out == nullptr)
        return E_INVALIDARG;
    *out = nullptr;
    if (array == nullptr)
        return S_OK;
    VARTYPE type;
    HRESULT hr = SafeArrayGetVartype(array, &type);
    if (FAILED(hr))
        return hr;
    const SAFEARRAYBOUND bound = array->rgsabound[0];
    SAFEARRAY* copy = SafeArrayCreateVector(type, bound.lLbound, bound.cElements);
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < bound.cElements && SUCCEEDED(hr); ++i) {
        if (type == VT_VARIANT) {
            hr = VariantCopy(&Variants(copy)[i], &Variants(array)[i]);
        } else if (type == VT_BSTR && Bstrs(array)[i] != nullptr) {
            Bstrs(copy)[i] = CopyBstr(Bstrs(array)[i]);
            hr = Bstrs(copy)[i] != nullptr ? S_OK : E_OUTOFMEMORY;
        }
    }
    if (type == VT_UI1)
        std::memcpy(copy->pvData, array->pvData, bound.cElements);
    if (FAILED(hr)) {
        SafeArrayDestroy(copy);
        return hr;
    }
    *out = copy;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) {
    return array != nullptr ? array->cDims : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type) {
    if (array == nullptr || type == nullptr)
        return E_INVALIDARG;
    *type = (array->fFeatures & FADF_VARIANT) ? VT_VARIANT
            : (array->fFeatures & FADF_BSTR)  ? VT_BSTR
                                              : VT_UI1;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dimension != 1)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dimension != 1)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = array->rgsabound[0];
    *bound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* index, void* element) {
    if (array == nullptr || index == nullptr || element == nullptr)
        return E_INVALIDARG;
    ULONG i;
    if (!Position(array, index, &i))
        return DISP_E_BADINDEX;
    if (array->fFeatures & FADF_VARIANT) {
        VARIANT* out = static_cast<VARIANT*>(element);
        VariantInit(out);
        return VariantCopy(out, &Variants(array)[i]);
    }
    if (array->fFeatures & FADF_BSTR) {
        BSTR source = Bstrs(array)[i];
        BSTR copy = source != nullptr ? CopyBstr(source) : nullptr;
        if (source != nullptr && copy == nullptr)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(element) = copy;
        return S_OK;
    }
    *static_cast<BYTE*>(element) = Bytes(array)[i];
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* index, void* element) {
    if (array == nullptr || index == nullptr)
        return E_INVALIDARG;
    ULONG i;
    if (!Position(array, index, &i))
        return DISP_E_BADINDEX;
    if (array->fFeatures & FADF_VARIANT) {
        if (element == nullptr)
            return E_INVALIDARG;
        return VariantCopy(&Variants(array)[i], static_cast<VARIANT*>(element));
    }
    if (array->fFeatures & FADF_BSTR) {
        BSTR source = static_cast<BSTR>(element);
        BSTR copy = source != nullptr ? CopyBstr(source) : nullptr;
        if (source != nullptr && copy == nullptr)
            return E_OUTOFMEMORY;
        SysFreeString(Bstrs(array)[i]);
        Bstrs(array)[i] = copy;
        return S_OK;
    }
    if (element == nullptr)
        return E_INVALIDARG;
    Bytes(array)[i] = *static_cast<BYTE*>(element);
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (array == nullptr || data == nullptr)
        return E_INVALIDARG;
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    if (array == nullptr)
        return E_INVALIDARG;
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}
