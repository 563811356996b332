#include "platform/os/string_compare.h"

#include "support/thread_locale.h"

#include <gtest/gtest.h>

namespace {

int Compare(const char* a, const char* b) {
    return CompareStringA(LOCALE_USER_DEFAULT, 0, a, -1, b, -1);
}

TEST(CompareStringA, OnlyTheSameTextIsEqual) {
    EXPECT_EQ(Compare("Meier", "Meier"), CSTR_EQUAL);
    EXPECT_EQ(Compare("Meier", "meier"), CSTR_LESS_THAN); // case-sensitive, by code
    EXPECT_EQ(Compare("", "a"), CSTR_LESS_THAN);
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, "abc", 2, "abd", 2), CSTR_EQUAL);
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, nullptr, -1, "a", -1), 0);
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 1, "a", -1, "a", -1), 0);
}

TEST(CompareStringA, TheUsersLocaleDecidesTheOrder) {
    // "\xC4" is A umlaut in code page 1252: after every ASCII letter by code, before B in German.
    EXPECT_EQ(Compare("\xC4pfel", "Birne"), CSTR_GREATER_THAN);
    testsupport::ThreadLocale german("de_DE.UTF-8");
    if (!german.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(Compare("\xC4pfel", "Birne"), CSTR_LESS_THAN);
    EXPECT_EQ(Compare("Meier", "meier"), CSTR_GREATER_THAN);
    EXPECT_NE(Compare("Stra\xDF"
                      "e",
                      "Strasse"),
              CSTR_EQUAL);
}

} // namespace
