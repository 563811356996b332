#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "platform/com/safearray.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Text(BSTR bstr) {
    return std::u16string(bstr != nullptr ? bstr : u"", SysStringLen(bstr));
}

TEST(SafeArray, BoundsTypeAndDimensions) {
    struct Case {
        VARTYPE type;
        LONG lower;
        ULONG count;
        LONG upper;
    };
    const Case kCases[] = {
        {VT_VARIANT, 0, 3, 2},
        {VT_BSTR, 1, 1, 1},
        {VT_UI1, -5, 10, 4},
        {VT_VARIANT, 7, 0, 6},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.type) + " from " + std::to_string(c.lower));
        SAFEARRAY* array = SafeArrayCreateVector(c.type, c.lower, c.count);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(SafeArrayGetDim(array), 1u);
        VARTYPE type = VT_EMPTY;
        EXPECT_EQ(SafeArrayGetVartype(array, &type), S_OK);
        EXPECT_EQ(type, c.type);
        LONG bound = 0;
        EXPECT_EQ(SafeArrayGetLBound(array, 1, &bound), S_OK);
        EXPECT_EQ(bound, c.lower);
        EXPECT_EQ(SafeArrayGetUBound(array, 1, &bound), S_OK);
        EXPECT_EQ(bound, c.upper);
        EXPECT_EQ(SafeArrayGetUBound(array, 2, &bound), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    }
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, bounds), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 2), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_UI1, 0x7FFFFFFF, 2), nullptr);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArray, IndexesOutsideTheBoundsAreRefused) {
    SAFEARRAYBOUND bound = {3, 10};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
    BYTE value = 1;
    for (LONG index : {9, 13, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(SafeArrayPutElement(array, &index, &value), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetElement(array, &index, &value), DISP_E_BADINDEX);
    }
    for (LONG index : {10, 12}) {
        value = static_cast<BYTE>(index);
        EXPECT_EQ(SafeArrayPutElement(array, &index, &value), S_OK);
    }
    BYTE* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(data[1], 0);
    EXPECT_EQ(data[2], 12);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, ElementsAreCopiedInAndOut) {
    SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 1);
    LONG index = 0;
    CComBSTR text(u"abc");
    ASSERT_EQ(SafeArrayPutElement(strings, &index, text.m_str), S_OK);
    text.Empty(); // the array holds its own copy
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(strings, &index, &out), S_OK);
    EXPECT_EQ(Text(out), u"abc");
    SysFreeString(out);
    ASSERT_EQ(SafeArrayPutElement(strings, &index, nullptr), S_OK); // replaces and frees
    ASSERT_EQ(SafeArrayGetElement(strings, &index, &out), S_OK);
    EXPECT_EQ(out, nullptr);

    SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    CComVariant value(u"xyz");
    ASSERT_EQ(SafeArrayPutElement(variants, &index, &value), S_OK);
    VARIANT element;
    element.vt = 0xFFFF; // uninitialised memory is fine for the out element
    ASSERT_EQ(SafeArrayGetElement(variants, &index, &element), S_OK);
    ASSERT_EQ(element.vt, VT_BSTR);
    EXPECT_NE(element.bstrVal, value.bstrVal);
    EXPECT_EQ(Text(element.bstrVal), u"xyz");
    VariantClear(&element);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(strings, &copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(strings), S_OK);
    EXPECT_EQ(SafeArrayDestroy(variants), S_OK);
}

TEST(SafeArray, CopyIsDeepForEachElementType) {
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 1, 2);
    SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 1, 2);
    LONG index = 2;
    BYTE b = 42;
    SafeArrayPutElement(bytes, &index, &b);
    CComBSTR text(u"s");
    SafeArrayPutElement(strings, &index, text.m_str);

    for (SAFEARRAY* array : {bytes, strings}) {
        SAFEARRAY* copy = nullptr;
        ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
        ASSERT_NE(copy, nullptr);
        LONG lower = 0;
        SafeArrayGetLBound(copy, 1, &lower);
        EXPECT_EQ(lower, 1);
        EXPECT_NE(copy->pvData, array->pvData);
        if (array == bytes) {
            BYTE got = 0;
            SafeArrayGetElement(copy, &index, &got);
            EXPECT_EQ(got, 42);
        } else {
            EXPECT_NE(static_cast<BSTR*>(copy->pvData)[1], static_cast<BSTR*>(array->pvData)[1]);
            EXPECT_EQ(Text(static_cast<BSTR*>(copy->pvData)[1]), u"s");
        }
        SafeArrayDestroy(copy);
        SafeArrayDestroy(array);
    }
    SAFEARRAY* none = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(SafeArrayCopy(nullptr, &none), S_OK);
    EXPECT_EQ(none, nullptr);
}

} // namespace
