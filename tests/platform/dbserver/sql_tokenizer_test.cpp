#include "platform/dbserver/sql_tokenizer.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using platform::dbserver::SameName;

// Only the ASCII letters meet their other case: the characters beside them in the code table
// and the bytes of other letters stay themselves. A NUL that both hold ends the comparison.
TEST(SqlTokenizer, SameNameFoldsOnlyAsciiLetters) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view a;
        std::string_view b;
        bool same;
    };
    const Case kCases[] = {
        {"select", "SELECT", true},
        {"Qelkey_1", "QELKEY_1", true},
        {"", "", true},
        {"AB", "ABC", false},
        {"@", "`", false},
        {"[", "{", false},
        {"\xc3\x89", "\xc3\xa9", false},
        {"a\0x"sv, "A\0y"sv, true},
        {"a\0x"sv, "ab"sv, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(SameName(c.a, c.b), c.same);
    }
}

} // namespace
