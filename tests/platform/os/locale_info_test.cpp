#include "platform/os/locale_info.h"

#include "support/thread_locale.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <string>
#include <thread>

namespace {

using testsupport::ThreadLocale;

std::string decimal_separator() {
    char text[8] = "unset";
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) > 0 ? text : "";
}

TEST(LocaleInfoTest, DecimalSeparatorFollowsTheThreadLocale) {
    EXPECT_EQ(".", decimal_separator());
    for (const char* name : {"de_DE.UTF-8", "de_DE.ISO-8859-1"}) {
        SCOPED_TRACE(name);
        ThreadLocale german(name);
        if (!german.ok())
            GTEST_SKIP() << name << " is not installed";
        EXPECT_EQ(",", decimal_separator());
        // Another thread keeps its own (the process) locale.
        std::string other;
        std::thread([&] { other = decimal_separator(); }).join();
        EXPECT_EQ(".", other);
    }
    EXPECT_EQ(".", decimal_separator());
}

TEST(LocaleInfoTest, SizesAndRefusals) {
    char text[2];
    EXPECT_EQ(2, GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0));
    EXPECT_EQ(0, GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 1));
    EXPECT_EQ(2, GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 2));
    EXPECT_STREQ(".", text);
    EXPECT_EQ(0, GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, text, 2));
    EXPECT_EQ(0, GetLocaleInfoA(0x1234, LOCALE_SDECIMAL, text, 2));
}

} // namespace
