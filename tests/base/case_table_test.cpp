#include "base/case_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A case table as the code pages have them: ASCII's own case, and one pair above 127.
struct Tables {
    unsigned char upper[256];
    unsigned char lower[256];
    Tables() {
        for (int c = 0; c < 256; ++c)
            upper[c] = lower[c] = static_cast<unsigned char>(c);
        for (int c = 'a'; c <= 'z'; ++c) {
            upper[c] = static_cast<unsigned char>(c - 32);
            lower[c - 32] = static_cast<unsigned char>(c);
        }
        upper[0xE4] = 0xC4;
        lower[0xC4] = 0xE4;
    }
};

// What the table makes of the text, one character at a time.
std::string expected(std::string text, const unsigned char* table, bool stopAtNul) {
    for (char& c : text) {
        if (stopAtNul && c == '\0')
            break;
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    }
    return text;
}

// Texts of every length up to three blocks, plain ASCII and with a code above 127 or a NUL at
// each place, come out as the table makes them character by character.
TEST(CaseTable, AgreesWithTheTableAtEveryLengthAndPlace) {
    const Tables tables;
    const std::string letters = "aZ@[`{09 mN_~\x7f"
                                "yBxCwDvEuFtGsHrIqJpKoLnM";
    for (size_t length = 0; length <= 48; ++length) {
        std::string plain;
        for (size_t i = 0; i < length; ++i)
            plain += letters[i % letters.size()];
        for (size_t at = 0; at <= length; ++at)
            for (const char odd : {'\xe4', '\xc4', '\0', '\x80', 'q'}) {
                std::string text = plain;
                if (at < length)
                    text[at] = odd;
                for (const bool upper : {true, false})
                    for (const bool stopAtNul : {true, false}) {
                        SCOPED_TRACE(std::to_string(length) + " " + std::to_string(at) + " " +
                                     std::to_string(static_cast<unsigned char>(odd)) +
                                     (upper ? " upper" : " lower") + (stopAtNul ? " nul" : ""));
                        const unsigned char* table = upper ? tables.upper : tables.lower;
                        std::string got = text;
                        case_through_table(got.data(), got.size(), table, upper, stopAtNul);
                        EXPECT_EQ(got, expected(text, table, stopAtNul));
                    }
            }
    }
}

} // namespace
