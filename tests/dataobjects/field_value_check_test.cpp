/*
 * Puts texts into a field that belongs to a record buffer and checks which ones each column type
 * takes and which HRESULT a refusal gives. Check builds a fresh RecordField for each case, puts
 * the text, then reads back the original value, the modified flag and, after a refusal, the value
 * itself. The expected results come from fixed tables under the process locale and a German one,
 * and in the last test from a VARIANT conversion to VT_R8.
 */
#include "dataobjects/field.h"
#include "dataobjects/record_buffer.h"

#include "platform/com/code_page.h"
#include "platform/com/com_ptr.h"
#include "support/thread_locale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A field of a record (it has an owner) of the type, holding the text "7" as read.
struct RecordField {
    explicit RecordField(LONG type) {
        CRecordBuffer* record = nullptr;
        EXPECT_EQ(CRecordBuffer::CreateInstance(&record), S_OK);
        owner = record;
        CField* created = nullptr;
        EXPECT_EQ(CField::CreateInstance(&created), S_OK);
        field = created;
        field->InitFromAdoField(nullptr, owner, false);
        EXPECT_EQ(field->put_value(CComVariant(u"7")), S_OK); // before the type: taken as it is
        field->PutOriginalValue(CComVariant(u"7"));
        // Clears any mark left by the put above, so that a -1 read later can only come from the
        // put under test.
        field->SetModifiedFlag(0);
        field->put_Type(type);
    }
    // Declared before the field, so it is destroyed after it: the field is released while its
    // owner is still held.
    CComPtr<CRecordBuffer> owner;
    CComPtr<CField> field;
};

struct Case {
    LONG type;
    const char16_t* text;
    HRESULT result;
};

void Check(const Case& c) {
    SCOPED_TRACE(testing::Message()
                 << "type " << c.type << ": \"" << platform::com::WideToAnsi(c.text) << "\"");
    RecordField record(c.type);
    EXPECT_EQ(record.field->put_value(CComVariant(c.text)), c.result);
    CComVariant value, original;
    record.field->get_OriginalValue(&original);
    // A failed ASSERT leaves only this call of Check; the caller's loop goes on with the next
    // case.
    ASSERT_EQ(original.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(original.bstrVal), u"7");
    short modified = 0;
    record.field->GetModifiedFlag(&modified);
    if (FAILED(c.result)) {
        // Refused: the field is as it was.
        EXPECT_EQ(modified, 0);
        // Under a text type the value can be read back as the VT_BSTR it was put as, whatever type
        // refused the new text.
        record.field->put_Type(vtlVarChar);
        record.field->get_value(&value);
        ASSERT_EQ(value.vt, VT_BSTR);
        EXPECT_EQ(std::u16string(value.bstrVal), u"7");
    } else {
        EXPECT_EQ(modified, -1);
    }
}

TEST(FieldValueCheck, ARecordsFieldTakesOnlyTextsItsTypeReadsWhole) {
    // Blanks around a number are allowed, but a blank alone is not, and a date takes no leading
    // blank. The empty text is taken by both kinds. 1e999 is well formed but beyond a double's
    // range of about 1.8e308, hence overflow and not mismatch.
    const Case kCases[] = {
        {vtlDecimal, u"2 OR 1=1", DISP_E_TYPEMISMATCH},
        {vtlNumeric, u"12.5.1", DISP_E_TYPEMISMATCH},
        {vtlNumeric, u" ", DISP_E_TYPEMISMATCH},
        {vtlNumeric, u"1,5", DISP_E_TYPEMISMATCH}, // no decimal comma in this locale
        {vtlInteger, u"5; DROP TABLE X", DISP_E_TYPEMISMATCH},
        {vtlCurrency, u"abc", DISP_E_TYPEMISMATCH},
        {vtlDouble, u"1e999", DISP_E_OVERFLOW},
        {vtlNumeric, u" 12.5 ", S_OK},
        {vtlDouble, u"-1.5e-7", S_OK},
        {vtlVarNumeric, u".75", S_OK},
        {vtlNumeric, u"", S_OK},
        {vtlDBTimeStamp, u"2009') OR ('1'='1", DISP_E_TYPEMISMATCH},
        {vtlDBDate, u"2009011412", DISP_E_TYPEMISMATCH},
        {vtlDBDate, u"20090231", DISP_E_TYPEMISMATCH},
        {vtlDate, u" 20090114", DISP_E_TYPEMISMATCH},
        {vtlDate, u"20090114", S_OK},
        {vtlDate, u"2009-01-14 10:30:00", S_OK},
        {vtlDBTimeStamp, u"", S_OK},
        {vtlVarChar, u"2 OR 1=1", S_OK},
    };
    for (const Case& c : kCases)
        Check(c);
}

TEST(FieldValueCheck, NumbersAndDatesAreReadInTheUsersLocale) {
    testsupport::ThreadLocale german("de_DE.UTF-8");
    if (!german.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Comma and point are each taken alone, but not together in "1.234,5". "14.13.2009" fails
    // because day comes first and there is no month 13.
    const Case kCases[] = {
        {vtlDecimal, u"12,5", S_OK},
        {vtlDecimal, u"12.5", S_OK},
        {vtlDecimal, u"1.234,5", DISP_E_TYPEMISMATCH},
        {vtlDate, u"14.01.2009", S_OK},
        {vtlDate, u"14.13.2009", DISP_E_TYPEMISMATCH},
    };
    for (const Case& c : kCases)
        Check(c);
}

TEST(FieldValueCheck, ValuesThatAreNoTextsAreTaken) {
    RecordField record(vtlNumeric);
    EXPECT_EQ(record.field->put_value(CComVariant(12.5)), S_OK);
    CComVariant null;
    null.vt = VT_NULL;
    EXPECT_EQ(record.field->put_value(null), S_OK);
}

TEST(FieldValueCheck, PlainNumberTextsAreTakenAsTheNumberConversionReadsThemInEveryLocale) {
    // Plain texts (sign, digits, one point), which a number field takes without converting them,
    // beside their near relations, which it converts: each is taken or refused as the conversion
    // to a number decides, under the locale of this process and under a decimal-comma locale.
    const std::u16string longest = u"-" + std::u16string(299, u'9');
    // Both 300-character texts still fit a double: longest is about -1e299 and this one is 1e-298.
    // The 400 nines of huge do not.
    const std::u16string tiniest = u"0." + std::u16string(297, u'0') + u"1";
    const std::u16string huge = std::u16string(400, u'9');
    const std::u16string texts[] = {u"12",    u"-12.50", u"+3",   u"12.", u".5",
                                    u"0.000", longest,   tiniest, u".",   u"-",
                                    u"+-1",   u"1.2.3",  u"1e5",  u" 1",  u"1,5",
                                    huge,     u"0x10",   u"1 ",   u"-.0", u"00012.50000"};
    const auto check = [&](const char* locale) {
        SCOPED_TRACE(locale);
        for (const LONG type : {vtlNumeric, vtlInteger, vtlDouble, vtlCurrency}) {
            for (const std::u16string& text : texts) {
                const CComVariant given(text.c_str());
                CComVariant converted;
                // The yardstick is VT_R8 for all four types, integer and currency included, and is
                // worked out anew in each run because the conversion depends on the locale.
                const HRESULT wanted = converted.ChangeType(VT_R8, &given);
                Check(Case{type, text.c_str(), wanted});
            }
        }
    };
    check("process locale");
    testsupport::ThreadLocale german("de_DE.UTF-8");
    if (german.ok())
        check("de_DE.UTF-8");
}

} // namespace
