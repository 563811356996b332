#include "dataobjects/field.h"

#include "platform/com/code_page.h"
#include "platform/com/com_ptr.h"
#include "platform/com/variant_time.h"
#include "support/thread_locale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::com::BstrToAnsi;

CComPtr<CField> NewField(LONG type, BYTE scale, const CComVariant& value) {
    CField* created = nullptr;
    EXPECT_EQ(CField::CreateInstance(&created), S_OK);
    CComPtr<CField> field(created);
    field->put_Type(type);
    field->put_NumericScale(scale);
    field->put_value(value);
    field->SetModifiedFlag(0);
    return field;
}

CComVariant Text(const char* text) {
    return CComVariant(std::string_view(text));
}

DECIMAL Decimal(const char* text) {
    CComVariant value;
    const CComVariant source = Text(text);
    EXPECT_EQ(value.ChangeType(VT_DECIMAL, &source), S_OK);
    return value.decVal;
}

DATE Day(int year, int month, int day) {
    const SYSTEMTIME time = {
        static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day), 0, 0, 0, 0};
    DATE date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&time, &date));
    return date;
}

// The value's text for texts, "DATE <serial>" for dates, else the type.
std::string Describe(const VARIANT& value) {
    if (value.vt == VT_BSTR)
        return BstrToAnsi(value.bstrVal);
    if (value.vt == VT_DATE)
        return "DATE " + std::to_string(static_cast<long>(value.date));
    return "vt " + std::to_string(value.vt);
}

TEST(FieldTest, NumbersReadAsTextsWithTheScalesDecimals) {
    struct Case {
        const char* what;
        LONG type;
        BYTE scale;
        CComVariant stored;
        const char* read;
    } cases[] = {
        {"double, more decimals", vtlDouble, 2, CComVariant(12.5), "12.50"},
        {"double, scale 0 cuts", vtlDouble, 0, CComVariant(12.5), "12"},
        {"cut, not rounded", vtlDouble, 1, CComVariant(3.14159), "3.1"},
        {"variable keeps its decimals", vtlVarNumeric, 1, CComVariant(3.14159), "3.14159"},
        {"variable whole number", vtlVarNumeric, 1, CComVariant(3.0), "3.0"},
        {"decimal", vtlDecimal, 2, CComVariant(Decimal("-7.1")), "-7.10"},
        {"numeric exact", vtlNumeric, 5, CComVariant(Decimal("1234.00000")), "1234.00000"},
        {"text with leading point", vtlNumeric, 0, Text(".75"), "0"},
        {"quotes and comma", vtlSingle, 2, Text("'1,5\""), "1.50"},
        {"empty text stays empty", vtlNumeric, 2, Text(""), ""},
        {"exponent written out", vtlDouble, 2, CComVariant(1.5e-7), "0.00"},
        {"large exponent written out", vtlDouble, 1, CComVariant(1e20), "100000000000000000000.0"},
        // A floating-point column has no scale (255): its own decimals, neither padded nor cut.
        {"no scale, decimals kept", vtlDouble, 255, CComVariant(12.5), "12.5"},
        {"no scale, whole number", vtlDouble, 255, CComVariant(3.0), "3"},
        {"no scale, single", vtlSingle, 255, CComVariant(0.25f), "0.25"},
        {"no scale, exponent written out", vtlDouble, 255, CComVariant(1.5e-7), "0.00000015"},
        // A floating-point number's text reads back as the number itself.
        {"no scale, every digit", vtlDouble, 255, CComVariant(-123456789.12345679),
         "-123456789.12345679"},
        {"no scale, largest double", vtlDouble, 255, CComVariant(1.7976931348623157e308),
         "1.7976931348623157E+308"},
        {"no scale, below the decimal's places", vtlDouble, 255, CComVariant(1e-300), "1E-300"},
        {"no scale, smallest denormal", vtlDouble, 255, CComVariant(5e-324),
         "4.94065645841247E-324"},
        {"no scale, every digit of a single", vtlSingle, 255, CComVariant(1.0000001f), "1.0000001"},
        {"scale cuts the digits", vtlDouble, 2, CComVariant(0.1 + 0.2), "0.30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<CField> field = NewField(c.type, c.scale, c.stored);
        CComVariant value;
        ASSERT_EQ(field->get_value(&value), S_OK);
        EXPECT_EQ(Describe(value), c.read);
    }
}

TEST(FieldTest, NumbersReadAgainGiveTheSameTextAsThePlainNumberText) {
    struct Case {
        const char* what;
        LONG type;
        BYTE scale;
        CComVariant stored;
        const char* read;
        bool plain; // stored as a plain number text once read
    } cases[] = {
        {"double, padded", vtlNumeric, 5, CComVariant(1000.25), "1000.25000", true},
        {"text, padded", vtlNumeric, 2, Text("12.5"), "12.50", true},
        {"text, cut to scale 0", vtlDecimal, 0, Text("-12.99"), "-12", true},
        {"text, leading point", vtlNumeric, 0, Text(".75"), "0", true},
        {"text, plus sign", vtlDouble, 2, Text("+4"), "+4.00", true},
        {"text, two points cut", vtlNumeric, 1, Text("1.2.3"), "1.2", true},
        {"variable keeps its decimals", vtlVarNumeric, 1, Text("3.14159"), "3.14159", true},
        {"quotes and comma", vtlSingle, 2, Text("'1,5\""), "1.50", false},
        {"exponent", vtlDouble, 2, Text("1.5E-07"), "0.00", false},
        {"empty", vtlNumeric, 2, Text(""), "", false},
        {"text type", vtlVarChar, 2, Text("12"), "12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<CField> field = NewField(c.type, c.scale, c.stored);
        for (int read = 1; read <= 2; ++read) {
            SCOPED_TRACE(read);
            CComVariant value;
            ASSERT_EQ(field->get_value(&value), S_OK);
            EXPECT_EQ(Describe(value), c.read);
            std::string plain = "unchanged";
            EXPECT_EQ(field->GetPlainNumberText(plain), c.plain);
            EXPECT_EQ(plain, c.plain ? c.read : "");
        }
    }
}

TEST(FieldTest, ADecimalCommaUserStillReadsAPointWhileTheStoredValueTakesTheLocalesText) {
    testsupport::ThreadLocale german("de_DE.UTF-8");
    if (!german.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    CComPtr<CField> field = NewField(vtlDecimal, 2, CComVariant(Decimal("12.5")));
    CComVariant value;
    ASSERT_EQ(field->get_value(&value), S_OK);
    EXPECT_EQ(Describe(value), "12.50");
    // Read as a text column, the field shows its stored value unchanged.
    field->put_Type(vtlVarChar);
    CComVariant stored;
    field->get_value(&stored);
    EXPECT_EQ(Describe(stored), "12,5");
}

TEST(FieldTest, DateTextsOfEightDigitsReadAsDates) {
    struct Case {
        const char* what;
        LONG type;
        CComVariant stored;
        HRESULT result;
        std::string read;
    } cases[] = {
        {"eight digits", vtlDBTimeStamp, Text("20090114"), S_OK,
         "DATE " + std::to_string(static_cast<long>(Day(2009, 1, 14)))},
        {"hour behind", vtlDate, Text("2009011412"), S_OK,
         "DATE " + std::to_string(static_cast<long>(Day(2009, 1, 14)))},
        {"seven characters", vtlDBDate, Text("2009011"), S_OK,
         "DATE " + std::to_string(static_cast<long>(Day(2009, 1, 1)))},
        {"month 13", vtlDBTimeStamp, Text("20091314"), DISP_E_TYPEMISMATCH, "vt 0"},
        {"six characters", vtlDBTimeStamp, Text("200901"), DISP_E_TYPEMISMATCH, "vt 0"},
        {"no such day", vtlDBTimeStamp, Text("20090231"), DISP_E_TYPEMISMATCH, "vt 0"},
        {"date form of the locale", vtlDBTimeStamp, Text("2009-01-14"), S_OK,
         "DATE " + std::to_string(static_cast<long>(Day(2009, 1, 14)))},
        {"error value is no date", vtlDate, CComVariant(LONG(E_FAIL), VT_ERROR),
         DISP_E_TYPEMISMATCH, "vt 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<CField> field = NewField(c.type, 0, c.stored);
        CComVariant value;
        EXPECT_EQ(field->get_value(&value), c.result);
        EXPECT_EQ(Describe(value), c.read);
        // A refused text stays; an accepted one is stored as the date from now on.
        field->put_Type(vtlVarChar);
        CComVariant stored;
        field->get_value(&stored);
        EXPECT_EQ(stored.vt, SUCCEEDED(c.result) ? VARTYPE(VT_DATE) : c.stored.vt);
    }
}

TEST(FieldTest, NullReadsAsNullWithoutConversion) {
    CComVariant null;
    null.vt = VT_NULL;
    for (const LONG type : {vtlNumeric, vtlDBTimeStamp, vtlVarChar}) {
        SCOPED_TRACE(type);
        CComPtr<CField> field = NewField(type, 2, null);
        CComVariant value;
        EXPECT_EQ(field->get_value(&value), S_OK);
        EXPECT_EQ(value.vt, VT_NULL);
    }
}

TEST(FieldTest, TheFirstChangeKeepsTheOriginalValue) {
    CComPtr<CField> field = NewField(vtlVarChar, 0, Text("read"));
    field->PutOriginalValue(Text("read"));
    field->put_value(Text("first"));
    field->put_value(Text("second"));
    CComVariant original, current;
    field->get_OriginalValue(&original);
    field->get_value(&current);
    short flag = 0;
    field->GetModifiedFlag(&flag);
    EXPECT_EQ(Describe(original), "read");
    EXPECT_EQ(Describe(current), "second");
    EXPECT_EQ(flag, -1);
    // Setting the same value again still marks the field.
    field->SetModifiedFlag(0);
    field->put_value(Text("second"));
    field->GetModifiedFlag(&flag);
    EXPECT_EQ(flag, -1);
}

TEST(FieldTest, CopiesWithAndWithoutValues) {
    CComPtr<CField> source = NewField(vtlNumeric, 2, CComVariant(Decimal("4.5")));
    source->put_DefinedSize(19);
    source->put_Precision(10);
    source->PutOriginalValue(Text("4"));
    source->SetModifiedFlag(-1);

    CComPtr<CField> copy = NewField(vtlEmpty, 0, CComVariant());
    EXPECT_EQ(copy->FetchValue(source, nullptr, true), 1);
    LONG type = 0, size = 0;
    BYTE scale = 0, precision = 0;
    short flag = 0;
    copy->get_Type(&type);
    copy->get_DefinedSize(&size);
    copy->get_NumericScale(&scale);
    copy->get_Precision(&precision);
    copy->GetModifiedFlag(&flag);
    EXPECT_EQ(type, vtlNumeric);
    EXPECT_EQ(size, 19);
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(precision, 10);
    EXPECT_EQ(flag, -1);
    CComVariant value, original;
    copy->get_value(&value);
    copy->get_OriginalValue(&original);
    EXPECT_EQ(Describe(value), "4.50");
    EXPECT_EQ(Describe(original), "4");

    CComPtr<CField> bare = NewField(vtlEmpty, 0, CComVariant());
    bare->FetchValue(source, nullptr, false);
    CComVariant current, underlying;
    original.Clear(); // an out parameter receives a fresh value: free the old one first
    bare->get_OriginalValue(&original);
    bare->get_UnderlyingValue(&underlying);
    bare->put_Type(vtlInteger);
    bare->get_value(&current);
    for (const CComVariant* v : {&current, &original, &underlying}) {
        EXPECT_EQ(v->vt, VT_I4);
        EXPECT_EQ(v->lVal, 0);
    }
}

TEST(FieldTest, InterfaceFacts) {
    CField* created = nullptr;
    ASSERT_EQ(CField::CreateInstance(&created), S_OK);
    CComPtr<IWydField> field(created);
    void* self = nullptr;
    ASSERT_EQ(field->QueryInterface(IID_NULL, &self), S_OK);
    EXPECT_EQ(self, static_cast<void*>(created));
    EXPECT_EQ(created->AddRef(), 2u); // QueryInterface(IID_NULL) added no reference
    created->Release();
    IUnknown* unknown = nullptr;
    EXPECT_EQ(field->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&unknown)),
              E_NOINTERFACE);

    LONG actualSize = -1;
    EXPECT_EQ(field->get_ActualSize(&actualSize), S_OK);
    EXPECT_EQ(actualSize, 0);
    BSTR name = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(field->get_Name(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    VARIANT chunk;
    EXPECT_EQ(field->GetChunk(1, nullptr), E_POINTER);
    EXPECT_EQ(field->GetChunk(1, &chunk), E_NOTIMPL);
    EXPECT_EQ(field->get_DataFormat(nullptr), E_POINTER);
    EXPECT_EQ(field->get_value(nullptr), E_POINTER);
    EXPECT_EQ(field->get_Type(nullptr), E_POINTER);
}

} // namespace
