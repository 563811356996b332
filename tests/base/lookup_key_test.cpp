#include "base/lookup_key.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LookupKey, OnlyPlainDecimalNumbersAreLookedUp) {
    const std::string kFourHundredNines(400, '9');
    const std::string kOneAfterManyZeros = std::string(400, '0') + "1";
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
        // Within the key type's 13 digits before the mark and 5 after it, or beyond.
        {"1234567890123", "1234567890123"},
        {"12345678901234", nullptr},
        {"0001", "1"},
        {"000", "0"},
        {"0,5", "0.5"},
        {"1.1000000000", "1.10000"},
        {"1.000001", nullptr},
        {kFourHundredNines.c_str(), nullptr},
        {kOneAfterManyZeros.c_str(), "1"},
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
