// VarCmp: numbers of every type by value, texts by their characters, NULL and EMPTY, and the
// values it refuses.
#include "platform/com/variant_compare.h"

#include "platform/com/com_variant.h"
#include "platform/com/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CComVariant Decimal(const char* digits, int exponent, bool negative = false) {
    DECIMAL value{};
    EXPECT_EQ(platform::com::DecimalFromDigits(digits, exponent, negative, &value), S_OK);
    return CComVariant(value);
}

// A want of either order: texts that differ only in case are apart.
constexpr HRESULT kUnequal = -1;

CComVariant Null() {
    CComVariant value;
    value.vt = VT_NULL;
    return value;
}

TEST(VarCmp, ComparesByValueAndByCharacters) {
    struct Case {
        const char* name;
        CComVariant left;
        CComVariant right;
        HRESULT want;
    };
    CY cy{};
    cy.int64 = 15000; // 1.5
    const Case kCases[] = {
        {"equal doubles", CComVariant(12.0), CComVariant(12.0), VARCMP_EQ},
        {"doubles", CComVariant(12.0), CComVariant(12.00001), VARCMP_LT},
        {"int and double", CComVariant(LONG{3}), CComVariant(2.5), VARCMP_GT},
        {"decimal and int", Decimal("12", 0), CComVariant(LONG{12}), VARCMP_EQ},
        {"decimals of other scales", Decimal("1200000", -5), Decimal("12", 0), VARCMP_EQ},
        // Eighteen digits: apart as decimals, one value as doubles.
        {"decimals beyond a double", Decimal("123456789012300001", -5),
         Decimal("123456789012300002", -5), VARCMP_LT},
        {"negative decimals", Decimal("5", 0, true), Decimal("4", 0, true), VARCMP_LT},
        {"negative and positive zero", Decimal("0", 0, true), Decimal("0", 0), VARCMP_EQ},
        {"decimal fractions", Decimal("105", -2), Decimal("15", -1), VARCMP_LT},
        {"currency and double", CComVariant(cy), CComVariant(1.5), VARCMP_EQ},
        {"bool and int", CComVariant(true), CComVariant(LONG{-1}), VARCMP_EQ},
        {"empty and zero", CComVariant(), CComVariant(0.0), VARCMP_EQ},
        {"empty and empty", CComVariant(), CComVariant(), VARCMP_EQ},
        {"equal texts", CComVariant(u"Abc"), CComVariant(u"Abc"), VARCMP_EQ},
        {"texts of other case", CComVariant(u"abc"), CComVariant(u"ABC"), kUnequal},
        {"texts", CComVariant(u"abc"), CComVariant(u"abd"), VARCMP_LT},
        {"empty and text", CComVariant(), CComVariant(u""), VARCMP_EQ},
        {"null and number", Null(), CComVariant(1.0), VARCMP_NULL},
        {"null and null", Null(), Null(), VARCMP_NULL},
        {"text and number", CComVariant(u"12"), CComVariant(12.0), DISP_E_TYPEMISMATCH},
        {"error values", CComVariant(LONG{5}, VT_ERROR), CComVariant(LONG{5}, VT_ERROR),
         DISP_E_TYPEMISMATCH},
    };
    for (const Case& c : kCases) {
        const HRESULT got = VarCmp(&c.left, &c.right, LOCALE_USER_DEFAULT, 0);
        if (c.want == kUnequal)
            EXPECT_TRUE(got == VARCMP_LT || got == VARCMP_GT) << c.name << ": " << got;
        else
            EXPECT_EQ(got, c.want) << c.name;
        // Swapped, an order turns round.
        const HRESULT back = VarCmp(&c.right, &c.left, LOCALE_USER_DEFAULT, 0);
        if (got == VARCMP_LT || got == VARCMP_GT)
            EXPECT_EQ(back, VARCMP_LT + VARCMP_GT - got) << c.name;
        else
            EXPECT_EQ(back, got) << c.name;
    }
}

TEST(VarCmp, RefusesOtherLocalesFlagsAndNullPointers) {
    const CComVariant one(1.0);
    EXPECT_EQ(VarCmp(&one, &one, 0x0407, 0), E_INVALIDARG);
    EXPECT_EQ(VarCmp(&one, &one, LOCALE_USER_DEFAULT, 1), E_INVALIDARG);
    EXPECT_EQ(VarCmp(nullptr, &one, LOCALE_USER_DEFAULT, 0), E_INVALIDARG);
    EXPECT_EQ(VarCmp(&one, nullptr, LOCALE_USER_DEFAULT, 0), E_INVALIDARG);
}

} // namespace
