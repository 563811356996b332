#include "base/int64_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Every number of the 64-bit range is read whole, a longer one refused rather than kept by its low
// bits; the reading stops behind the last digit in either case.
TEST(Int64TextTest, NumbersAreReadWhenTheyFit) {
    struct Case {
        const char* text;
        bool fits;
        std::int64_t want;
        std::size_t stop; // characters read
    };
    const Case kCases[] = {
        {"42", true, 42, 2},
        {" \t-17x", true, -17, 5},
        {"+8;", true, 8, 2},
        {"4294967297", true, 4294967297LL, 10},
        {"9223372036854775807", true, INT64_MAX, 19},
        {"-9223372036854775808", true, INT64_MIN, 20},
        {"abc", true, 0, 0},
        {"", true, 0, 0},
        {"9223372036854775808", false, 9, 19},
        {"-9223372036854775809", false, 9, 20},
        {"18446744073709551617 rest", false, 9, 20},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::int64_t number = 9;
        const char* end = nullptr;
        EXPECT_EQ(int64_from_text(c.text, number, &end), c.fits);
        EXPECT_EQ(number, c.want);
        EXPECT_EQ(end, c.text + c.stop);
        std::int64_t again = 9;
        EXPECT_EQ(int64_from_text(c.text, again), c.fits);
        EXPECT_EQ(again, c.want);
    }
    std::int64_t number = 9;
    EXPECT_TRUE(int64_from_text(nullptr, number));
    EXPECT_EQ(number, 0);
}

} // namespace
