#include "base/lookup_key.h"

#include <gtest/gtest.h>

namespace {

TEST(LookupKey, OnlyPlainDecimalNumbersAreLookedUp) {
    struct Case {
        const char* key;
        const char* want; // null: no lookup
    };
    const Case kCases[] = {
        {"12,00000", "12.00000"},
        {",5", ".5"},
        {"  4711  ", "4711"},
        {"\t3.25 ", "3.25"},
        {"7,", "7."},
        {"12a", nullptr},
        {"abc", nullptr},
        {"1' OR '1'='1", nullptr},
        {"\"5\"", nullptr},
        {"1.2.3", nullptr},
        {"1,2.3", nullptr},
        {"-5", nullptr},
        {"1 2", nullptr},
        {".", nullptr},
        {"", nullptr},
    };
    for (const Case& c : kCases) {
        const std::optional<std::string> got = base::NormaliseLookupKey(c.key);
        if (c.want == nullptr)
            EXPECT_FALSE(got.has_value()) << "[" << c.key << "] gave " << got.value_or("");
        else
            EXPECT_EQ(got.value_or("(none)"), c.want) << "[" << c.key << "]";
    }
}

} // namespace
