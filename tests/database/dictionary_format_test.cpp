#include "database/dictionary_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kFallback = "built-in %s / %s";

TEST(DictionaryFormat, OnlyTextConversionsTheArgumentsFillAreUsed) {
    struct Case {
        const char* format;
        bool takes;
        const char* formatted; // with "A" and "B"
    };
    const Case kCases[] = {
        {"Datenquelle %s, Grund: %s", true, "Datenquelle A, Grund: B"},
        {"only %s", true, "only A"},
        {"none, 100%%", true, "none, 100%"},
        {"%-3s|%.1s|", true, "A  |B|"},
        {"%s %s %s", false, "built-in A / B"},
        {"%d items", false, "built-in A / B"},
        {"%n", false, "built-in A / B"},
        {"%*s", false, "built-in A / B"},
        {"%ls", false, "built-in A / B"},
        {"%2$s %1$s", false, "built-in A / B"},
        {"ends in %", false, "built-in A / B"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(database::TakesTexts(c.format, 2), c.takes);
        EXPECT_EQ(database::FormatTwoTexts(c.format, kFallback, "A", "B"), c.formatted);
    }
    EXPECT_FALSE(database::TakesTexts("%s", 0));
    EXPECT_TRUE(database::TakesTexts("", 0));
}

} // namespace
