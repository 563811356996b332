#include "base/heap_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HeapText, StrDupCopiesOrGivesNull) {
    struct Case {
        const char* text;
        int n;
        const char* want; // null: no block
    };
    const Case kCases[] = {
        {"hello", -1, "hello"}, {"hello", 3, "hel"},   {"hello", 5, "hello"},
        {"", -1, nullptr},      {"hello", 0, nullptr}, {nullptr, -1, nullptr},
        {nullptr, 4, nullptr},  {"hi", 10, "hi"}, // a count past the text stops at its NUL
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.text ? c.text : "(null)") << " n=" << c.n);
        char* got = str_dup(c.text, c.n);
        if (c.want == nullptr) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.want);
            EXPECT_NE(got, c.text);
        }
        mem_free(got);
    }
}

TEST(HeapText, StrFreeAndStrClearClearThePointer) {
    for (void (*clear)(char**) : {str_free, str_clear}) {
        char* text = str_dup("abc");
        clear(&text);
        EXPECT_EQ(text, nullptr);
        clear(&text); // a second call on the cleared pointer does nothing
        clear(nullptr);
    }
    mem_free(nullptr);
}

TEST(HeapText, StrAppendGrowsAcrossCapacitySteps) {
    // Pieces of every length from 0 to 40 cross the 16-byte capacity steps in every way.
    char* text = nullptr;
    std::string want;
    const std::string source(40, 'x');
    for (int len = 0; len <= 40; ++len) {
        const std::string piece = source.substr(0, len) + "|";
        want += piece;
        ASSERT_EQ(str_append(&text, piece.c_str()), text);
        ASSERT_STREQ(text, want.c_str()) << "after piece of length " << len;
    }
    // The count cuts the appended text.
    str_append(&text, "abcdef", 2);
    want += "ab";
    EXPECT_STREQ(text, want.c_str());
    str_free(&text);
}

TEST(HeapText, StrAppendEdgeCases) {
    char* text = nullptr;
    EXPECT_EQ(str_append(&text, nullptr), nullptr);
    EXPECT_EQ(str_append(&text, "", 3), nullptr); // empty text with a positive count: unchanged
    ASSERT_NE(str_append(&text, ""), nullptr);    // n = -1 starts an empty heap text
    EXPECT_STREQ(text, "");
    char* before = text;
    EXPECT_EQ(str_append(&text, nullptr, 5), before);
    EXPECT_STREQ(str_append(&text, "ab", 0), "");
    EXPECT_STREQ(str_append(&text, "abc", 10), "abc"); // a count past the text stops at its NUL
    EXPECT_EQ(str_append(nullptr, "abc"), nullptr);
    str_free(&text);
}

} // namespace
