#include "platform/com/code_page.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "platform/com/safearray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::com::BstrToAnsi;

// A readable form of a VARIANT, for comparing values and showing them in failures.
std::string Describe(const VARIANT& v) {
    char text[96];
    switch (v.vt) {
    case VT_EMPTY:
        return "EMPTY";
    case VT_NULL:
        return "NULL";
    case VT_I2:
        return "I2 " + std::to_string(v.iVal);
    case VT_I4:
        return "I4 " + std::to_string(v.lVal);
    case VT_I8:
        return "I8 " + std::to_string(v.llVal);
    case VT_UI1:
        return "UI1 " + std::to_string(v.bVal);
    case VT_BOOL:
        return "BOOL " + std::to_string(v.boolVal);
    case VT_ERROR:
        return "ERROR " + std::to_string(v.scode);
    case VT_CY:
        return "CY " + std::to_string(v.cyVal.int64);
    case VT_R4:
        std::snprintf(text, sizeof(text), "R4 %.9g", v.fltVal);
        return text;
    case VT_R8:
        std::snprintf(text, sizeof(text), "R8 %.17g", v.dblVal);
        return text;
    case VT_DATE:
        std::snprintf(text, sizeof(text), "DATE %.17g", v.date);
        return text;
    case VT_DECIMAL:
        std::snprintf(text, sizeof(text), "DEC %s%u:%llu e-%u", v.decVal.sign ? "-" : "",
                      v.decVal.Hi32, static_cast<unsigned long long>(v.decVal.Lo64),
                      v.decVal.scale);
        return text;
    case VT_BSTR:
        return "BSTR '" + platform::com::AnsiToUtf8(BstrToAnsi(v.bstrVal)) + "'";
    default:
        return "vt " + std::to_string(v.vt);
    }
}

CComVariant Dec(ULONGLONG mantissa, BYTE scale, bool negative = false, ULONG high = 0) {
    DECIMAL d{};
    d.Lo64 = mantissa;
    d.Hi32 = high;
    d.scale = scale;
    d.sign = negative ? DECIMAL_NEG : 0;
    return CComVariant(d);
}

CComVariant Cy(LONGLONG scaled) {
    CY cy;
    cy.int64 = scaled;
    return CComVariant(cy);
}

CComVariant Null() {
    CComVariant v;
    v.vt = VT_NULL;
    return v;
}

CComVariant Text(const char* ansi) {
    return CComVariant(std::string_view(ansi));
}

struct Case {
    const char* name;
    CComVariant source;
    VARTYPE type;
    HRESULT want;
    CComVariant result; // when want is S_OK
};

void Check(const std::vector<Case>& cases, USHORT flags = 0) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + Describe(c.source));
        CComVariant out;
        EXPECT_EQ(VariantChangeType(&out, &c.source, flags, c.type), c.want);
        if (c.want == S_OK)
            EXPECT_EQ(Describe(out), Describe(c.result));
        else
            EXPECT_EQ(out.vt, VT_EMPTY);
    }
}

TEST(VariantChangeType, ValuesToText) {
    Check({
        {"short", SHORT(-5), VT_BSTR, S_OK, Text("-5")},
        {"long", LONG(123456), VT_BSTR, S_OK, Text("123456")},
        {"int64", LONGLONG(9223372036854775807), VT_BSTR, S_OK, Text("9223372036854775807")},
        {"byte", BYTE(255), VT_BSTR, S_OK, Text("255")},
        {"double", 0.1, VT_BSTR, S_OK, Text("0.1")},
        {"double 15 digits", 1.0 / 3, VT_BSTR, S_OK, Text("0.333333333333333")},
        {"double large", 1e20, VT_BSTR, S_OK, Text("1E+20")},
        {"double small", -2.5e-7, VT_BSTR, S_OK, Text("-2.5E-07")},
        {"float 7 digits", 1.0f / 3, VT_BSTR, S_OK, Text("0.3333333")},
        {"float", 0.1f, VT_BSTR, S_OK, Text("0.1")},
        {"currency", Cy(12345), VT_BSTR, S_OK, Text("1.2345")},
        {"currency trailing zeros", Cy(-15000), VT_BSTR, S_OK, Text("-1.5")},
        {"decimal", Dec(1234500, 4, true), VT_BSTR, S_OK, Text("-123.45")},
        {"decimal below one", Dec(5, 3), VT_BSTR, S_OK, Text("0.005")},
        {"decimal 96 bits", Dec(0xFFFFFFFFFFFFFFFFull, 0, false, 0xFFFFFFFF), VT_BSTR, S_OK,
         Text("79228162514264337593543950335")},
        {"true", true, VT_BSTR, S_OK, Text("-1")},
        {"false", false, VT_BSTR, S_OK, Text("0")},
        {"date", CComVariant(36526.0, VT_DATE), VT_BSTR, S_OK, Text("2000-01-01")},
        {"date and time", CComVariant(36526.5, VT_DATE), VT_BSTR, S_OK,
         Text("2000-01-01 12:00:00")},
        {"time alone", CComVariant(0.25, VT_DATE), VT_BSTR, S_OK, Text("06:00:00")},
        {"before 1899-12-30", CComVariant(-1.25, VT_DATE), VT_BSTR, S_OK,
         Text("1899-12-29 06:00:00")},
        {"date out of range", CComVariant(3e6, VT_DATE), VT_BSTR, DISP_E_OVERFLOW, {}},
        {"empty", CComVariant(), VT_BSTR, S_OK, Text("")},
        {"null", Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {"error", CComVariant(LONG(E_FAIL), VT_ERROR), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
    });
    Check({{"alpha true", true, VT_BSTR, S_OK, Text("True")},
           {"alpha false", false, VT_BSTR, S_OK, Text("False")}},
          VARIANT_ALPHABOOL);
}

TEST(VariantChangeType, TextToValues) {
    Check({
        {"blanks around", Text("  42 "), VT_I4, S_OK, LONG(42)},
        {"rounds half to even", Text("2.5"), VT_I4, S_OK, LONG(2)},
        {"rounds up", Text("1.5"), VT_I4, S_OK, LONG(2)},
        {"negative half", Text("-2.5"), VT_I2, S_OK, SHORT(-2)},
        {"exponent", Text("1e3"), VT_I4, S_OK, LONG(1000)},
        {"byte", Text("3.5"), VT_UI1, S_OK, BYTE(4)},
        {"int64 exact", Text("9223372036854775807"), VT_I8, S_OK, LONGLONG(9223372036854775807)},
        {"int64 overflow", Text("9223372036854775808"), VT_I8, DISP_E_OVERFLOW, {}},
        {"short overflow", Text("40000"), VT_I2, DISP_E_OVERFLOW, {}},
        {"byte overflow", Text("-1"), VT_UI1, DISP_E_OVERFLOW, {}},
        {"huge", Text("1E+30"), VT_I4, DISP_E_OVERFLOW, {}},
        {"not a number", Text("12a"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"empty", Text(""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"comma is no decimal point here", Text("1,5"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {"double", Text("0.1"), VT_R8, S_OK, 0.1},
        {"leading point", Text("-.5"), VT_R8, S_OK, -0.5},
        {"double overflow", Text("1e400"), VT_R8, DISP_E_OVERFLOW, {}},
        {"double underflow", Text("1e-400"), VT_R8, S_OK, 0.0},
        {"float overflow", Text("3.5e38"), VT_R4, DISP_E_OVERFLOW, {}},
        {"currency rounds", Text("1.23456"), VT_CY, S_OK, Cy(12346)},
        {"currency maximum", Text("922337203685477.5807"), VT_CY, S_OK, Cy(9223372036854775807)},
        {"currency overflow", Text("922337203685477.5808"), VT_CY, DISP_E_OVERFLOW, {}},
        {"decimal", Text("-123.4500"), VT_DECIMAL, S_OK, Dec(1234500, 4, true)},
        {"decimal maximum", Text("79228162514264337593543950335"), VT_DECIMAL, S_OK,
         Dec(0xFFFFFFFFFFFFFFFFull, 0, false, 0xFFFFFFFF)},
        {"decimal overflow",
         Text("79228162514264337593543950336"),
         VT_DECIMAL,
         DISP_E_OVERFLOW,
         {}},
        {"decimal 28 places", Text("0.00000000000000000000000000015"), VT_DECIMAL, S_OK,
         Dec(2, 28)},
        {"true", Text("true"), VT_BOOL, S_OK, true},
        {"False", Text("FALSE"), VT_BOOL, S_OK, false},
        {"number not 0", Text("2.5"), VT_BOOL, S_OK, true},
        {"number 0", Text("0.0"), VT_BOOL, S_OK, false},
        {"no bool", Text("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {"date", Text("2000-01-01"), VT_DATE, S_OK, CComVariant(36526.0, VT_DATE)},
        {"date and time", Text("2000-01-01 12:00:00"), VT_DATE, S_OK,
         CComVariant(36526.5, VT_DATE)},
        {"time", Text("06:00"), VT_DATE, S_OK, CComVariant(0.25, VT_DATE)},
        {"early date", Text("0100-01-01"), VT_DATE, S_OK, CComVariant(-657434.0, VT_DATE)},
        {"digits only", Text("20081103"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {"no such day", Text("2001-02-29"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {"leap day", Text("2000-02-29"), VT_DATE, S_OK, CComVariant(36585.0, VT_DATE)},
        {"no such month", Text("2000-13-01"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {"null text", CComVariant(static_cast<LPCOLESTR>(nullptr)), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"non-ASCII", Text("\xB9"), VT_I4, DISP_E_TYPEMISMATCH, {}},
    });
}

TEST(VariantChangeType, BetweenNumbers) {
    Check({
        {"double half even", 2.5, VT_I4, S_OK, LONG(2)},
        {"double half up", 3.5, VT_I4, S_OK, LONG(4)},
        {"negative half", -2.5, VT_I4, S_OK, LONG(-2)},
        {"long maximum", 2147483647.4, VT_I4, S_OK, LONG(2147483647)},
        {"long overflow", 2147483647.5, VT_I4, DISP_E_OVERFLOW, {}},
        {"short minimum", -32768.5, VT_I2, S_OK, SHORT(-32768)},
        {"int64 overflow", 1e19, VT_I8, DISP_E_OVERFLOW, {}},
        {"not a number", std::nan(""), VT_I4, DISP_E_OVERFLOW, {}},
        {"long to short", LONG(70000), VT_I2, DISP_E_OVERFLOW, {}},
        {"negative byte", LONG(-1), VT_UI1, DISP_E_OVERFLOW, {}},
        {"byte 256", LONG(256), VT_UI1, DISP_E_OVERFLOW, {}},
        {"int64 to long", LONGLONG(2147483648), VT_I4, DISP_E_OVERFLOW, {}},
        {"byte to int64", BYTE(200), VT_I8, S_OK, LONGLONG(200)},
        {"true is -1", true, VT_I4, S_OK, LONG(-1)},
        {"true as byte", true, VT_UI1, DISP_E_OVERFLOW, {}},
        {"number to bool", LONG(2), VT_BOOL, S_OK, true},
        {"zero to bool", 0.0, VT_BOOL, S_OK, false},
        {"double to float", 0.5, VT_R4, S_OK, 0.5f},
        {"float overflow", 1e39, VT_R4, DISP_E_OVERFLOW, {}},
        {"float to double", 0.1f, VT_R8, S_OK, static_cast<double>(0.1f)},
        {"currency half even", Cy(25000), VT_I4, S_OK, LONG(2)},
        {"currency half up", Cy(35000), VT_I4, S_OK, LONG(4)},
        {"currency to double", Cy(12345), VT_R8, S_OK, 1.2345},
        {"double to currency", 1.23456, VT_CY, S_OK, Cy(12346)},
        {"int64 to currency", LONGLONG(9223372036854775807), VT_CY, DISP_E_OVERFLOW, {}},
        {"long to currency", LONG(-3), VT_CY, S_OK, Cy(-30000)},
        {"double to decimal", 0.1, VT_DECIMAL, S_OK, Dec(1, 1)},
        {"float to decimal", 0.1f, VT_DECIMAL, S_OK, Dec(1, 1)},
        {"double 15 digits", 1.0 / 3, VT_DECIMAL, S_OK, Dec(333333333333333, 15)},
        {"huge double to decimal", 1e29, VT_DECIMAL, DISP_E_OVERFLOW, {}},
        {"long to decimal", LONG(-7), VT_DECIMAL, S_OK, Dec(7, 0, true)},
        {"currency to decimal", Cy(15000), VT_DECIMAL, S_OK, Dec(15000, 4)},
        {"decimal half even", Dec(25, 1), VT_I4, S_OK, LONG(2)},
        {"decimal negative half", Dec(35, 1, true), VT_I4, S_OK, LONG(-4)},
        {"decimal to double", Dec(1234500, 4, true), VT_R8, S_OK, -123.45},
        {"decimal to currency", Dec(123455, 5), VT_CY, S_OK, Cy(12346)},
        {"decimal to bool", Dec(1, 28), VT_BOOL, S_OK, true},
        {"decimal too big for int64", Dec(0, 0, false, 1), VT_I8, DISP_E_OVERFLOW, {}},
        {"long to date", LONG(36526), VT_DATE, S_OK, CComVariant(36526.0, VT_DATE)},
        {"date to double", CComVariant(36526.5, VT_DATE), VT_R8, S_OK, 36526.5},
        {"date after 9999", 2958466.0, VT_DATE, DISP_E_OVERFLOW, {}},
        {"date before 100", -657435.0, VT_DATE, DISP_E_OVERFLOW, {}},
    });
}

TEST(VariantChangeType, EmptyNullErrorAndTypeRules) {
    Check({
        {"empty to long", CComVariant(), VT_I4, S_OK, LONG(0)},
        {"empty to double", CComVariant(), VT_R8, S_OK, 0.0},
        {"empty to bool", CComVariant(), VT_BOOL, S_OK, false},
        {"empty to date", CComVariant(), VT_DATE, S_OK, CComVariant(0.0, VT_DATE)},
        {"empty to currency", CComVariant(), VT_CY, S_OK, Cy(0)},
        {"empty to null", CComVariant(), VT_NULL, S_OK, Null()},
        {"empty to unknown", CComVariant(), VT_UNKNOWN, DISP_E_TYPEMISMATCH, {}},
        {"null to null", Null(), VT_NULL, S_OK, Null()},
        {"null to empty", Null(), VT_EMPTY, S_OK, CComVariant()},
        {"null to long", Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"long to null", LONG(1), VT_NULL, DISP_E_TYPEMISMATCH, {}},
        {"long to empty", LONG(1), VT_EMPTY, S_OK, CComVariant()},
        {"error to error", CComVariant(LONG(5), VT_ERROR), VT_ERROR, S_OK,
         CComVariant(LONG(5), VT_ERROR)},
        {"error to long", CComVariant(LONG(5), VT_ERROR), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"long to error", LONG(5), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
        {"unsupported target", LONG(5), VT_I1, DISP_E_BADVARTYPE, {}},
        {"reference target", LONG(5), VT_I4 | VT_BYREF, DISP_E_BADVARTYPE, {}},
        {"long to array", LONG(5), VT_ARRAY | VT_VARIANT, DISP_E_TYPEMISMATCH, {}},
    });
    CComVariant bad;
    bad.vt = 0x7F;
    CComVariant out;
    EXPECT_EQ(VariantChangeType(&out, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    bad.vt = VT_EMPTY;
}

TEST(VariantChangeType, EveryTypeSurvivesTheTripThroughText) {
    const CComVariant kValues[] = {
        SHORT(-32768),
        LONG(-2147483647 - 1),
        LONGLONG(-9223372036854775807 - 1),
        BYTE(0),
        123.25f,
        1.5e-7,
        123456789.125,
        Cy(-9223372036854775807 - 1),
        Dec(1, 28, true),
        Dec(0xFFFFFFFFFFFFFFFFull, 0, false, 0xFFFFFFFF),
        true,
        false,
        CComVariant(2958465.0 + 86399.0 / 86400.0, VT_DATE),
        CComVariant(-657434.75, VT_DATE),
    };
    for (const CComVariant& value : kValues) {
        SCOPED_TRACE(Describe(value));
        CComVariant text;
        ASSERT_EQ(text.ChangeType(VT_BSTR, &value), S_OK);
        CComVariant back;
        ASSERT_EQ(back.ChangeType(value.vt, &text), S_OK) << Describe(text);
        if (value.vt == VT_DATE)
            EXPECT_NEAR(back.date, value.date, 0.5 / 86400);
        else
            EXPECT_EQ(Describe(back), Describe(value)) << Describe(text);
    }
}

TEST(VariantChangeType, CodePage1252TextsSurvive) {
    std::string bytes = "\xE4\xDF\x80";
    for (int b = 0x80; b <= 0x9F; ++b)
        bytes += static_cast<char>(b);
    CComVariant text(bytes);
    CComVariant copy;
    ASSERT_EQ(copy.ChangeType(VT_BSTR, &text), S_OK);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(BstrToAnsi(copy.bstrVal), bytes);
}

TEST(VariantChangeType, InPlaceConversionReplacesOrKeepsTheValue) {
    CComVariant v = Text("12");
    EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(Describe(v), "I4 12");
    v = Text("x");
    EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Describe(v), "BSTR 'x'");
}

TEST(VariantChangeType, ReadsThroughReferences) {
    LONG value = 7;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &value;
    CComVariant out;
    ASSERT_EQ(out.ChangeType(VT_BSTR, &ref), S_OK);
    EXPECT_EQ(Describe(out), "BSTR '7'");
    CComVariant inner = Text("8");
    ref.vt = VT_VARIANT | VT_BYREF;
    ref.pvarVal = &inner;
    ASSERT_EQ(out.ChangeType(VT_I2, &ref), S_OK);
    EXPECT_EQ(Describe(out), "I2 8");
    ref.pvarVal = nullptr;
    EXPECT_EQ(out.ChangeType(VT_I2, &ref), E_INVALIDARG);
}

// {0E5A4C10-7B2F-4E61-8F0B-5D2C6A9E1F30}
constexpr IID IID_ISample = {
    0x0E5A4C10, 0x7B2F, 0x4E61, {0x8F, 0x0B, 0x5D, 0x2C, 0x6A, 0x9E, 0x1F, 0x30}};
struct ISample : IDispatch {
    static constexpr const IID& kIid = IID_ISample;
};
// {0E5A4C11-7B2F-4E61-8F0B-5D2C6A9E1F30}
constexpr IID IID_IPlain = {
    0x0E5A4C11, 0x7B2F, 0x4E61, {0x8F, 0x0B, 0x5D, 0x2C, 0x6A, 0x9E, 0x1F, 0x30}};
struct IPlain : IUnknown {
    static constexpr const IID& kIid = IID_IPlain;
};
class Sample final : public platform::com::ComObject<Sample, ISample> {};
class Plain final : public platform::com::ComObject<Plain, IPlain> {};

TEST(VariantChangeType, InterfacesConvertByQueryInterface) {
    CComPtr<ISample> sample(new Sample);
    CComVariant dispatch(static_cast<IDispatch*>(sample.p));
    CComVariant unknown;
    ASSERT_EQ(unknown.ChangeType(VT_UNKNOWN, &dispatch), S_OK);
    EXPECT_EQ(unknown.vt, VT_UNKNOWN);
    EXPECT_EQ(sample->AddRef(), 4u); // the pointer, both VARIANTs and this call
    sample->Release();
    CComVariant back;
    ASSERT_EQ(back.ChangeType(VT_DISPATCH, &unknown), S_OK);
    EXPECT_EQ(back.pdispVal, static_cast<IDispatch*>(sample.p));
    EXPECT_EQ(back.ChangeType(VT_I4), DISP_E_TYPEMISMATCH);

    CComPtr<IPlain> plain(new Plain);
    CComVariant plainUnknown(static_cast<IUnknown*>(plain.p));
    EXPECT_EQ(back.ChangeType(VT_DISPATCH, &plainUnknown), E_NOINTERFACE);
}

TEST(Variant, CopyIsDeepAndClearFreesEverything) {
    CComPtr<ISample> sample(new Sample);
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    LONG index = 0;
    CComVariant first = Text("first");
    ASSERT_EQ(SafeArrayPutElement(array, &index, &first), S_OK);
    index = 1;
    CComVariant second(static_cast<IDispatch*>(sample.p));
    ASSERT_EQ(SafeArrayPutElement(array, &index, &second), S_OK);
    second.Clear();

    CComVariant original;
    original.vt = VT_ARRAY | VT_VARIANT;
    original.parray = array;
    CComVariant copy = original;
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_VARIANT);
    ASSERT_NE(copy.parray, original.parray);
    EXPECT_EQ(sample->AddRef(), 4u); // the pointer, both arrays and this call
    sample->Release();

    CComVariant converted;
    ASSERT_EQ(converted.ChangeType(VT_ARRAY | VT_VARIANT, &original), S_OK);
    EXPECT_NE(converted.parray, original.parray);
    converted.Clear();

    index = 0;
    CComVariant changed = Text("changed");
    ASSERT_EQ(SafeArrayPutElement(original.parray, &index, &changed), S_OK);
    CComVariant element;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &element), S_OK);
    EXPECT_EQ(Describe(element), "BSTR 'first'");

    EXPECT_EQ(original.Clear(), S_OK);
    EXPECT_EQ(copy.Clear(), S_OK);
    EXPECT_EQ(sample->AddRef(), 2u);
    sample->Release();
}

TEST(Variant, CopyKeepsBstrByteLengthAndToleratesSelfCopy) {
    CComVariant blob;
    blob.vt = VT_BSTR;
    blob.bstrVal = SysAllocStringByteLen("abc", 3);
    CComVariant copy;
    ASSERT_EQ(VariantCopy(&copy, &blob), S_OK);
    EXPECT_EQ(SysStringByteLen(copy.bstrVal), 3u);
    EXPECT_EQ(VariantCopy(&copy, &copy), S_OK);
    EXPECT_EQ(SysStringByteLen(copy.bstrVal), 3u);
}

TEST(Variant, ClearOfALockedArrayFailsAndKeepsIt) {
    CComVariant v;
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(v.parray, &data), S_OK);
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
    ASSERT_EQ(SafeArrayUnaccessData(v.parray), S_OK);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

} // namespace
