#include "platform/os/user_locale.h"

#include "base/number_text.h"
#include "support/thread_locale.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ThreadLocale;

TEST(UserLocaleTest, TheCLocaleIsNeutral) {
    const platform::os::UserLocale locale = platform::os::CurrentUserLocale();
    EXPECT_TRUE(locale.neutral);
    EXPECT_EQ(locale.decimalSeparator, '.');
    EXPECT_EQ(locale.dateOrder, '2');
    EXPECT_EQ(locale.dateSeparator, '-');
    EXPECT_EQ(locale.timeSeparator, ':');
}

TEST(UserLocaleTest, AGermanThreadLocaleGivesTheGermanSettingsEverywhere) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.ISO-8859-1"}) {
        SCOPED_TRACE(name);
        ThreadLocale german(name);
        if (!german.ok())
            GTEST_SKIP() << name << " is not installed";
        const platform::os::UserLocale locale = platform::os::CurrentUserLocale();
        EXPECT_FALSE(locale.neutral);
        EXPECT_EQ(locale.decimalSeparator, ',');
        EXPECT_EQ(locale.dateOrder, '1');
        EXPECT_EQ(locale.dateSeparator, '.');
        EXPECT_EQ(locale.timeSeparator, ':');
        EXPECT_TRUE(locale.fourDigitYear);
        // The number reading of the base library follows the same locale.
        EXPECT_DOUBLE_EQ(locale_atof("12,5"), 12.5);
    }
}

} // namespace
