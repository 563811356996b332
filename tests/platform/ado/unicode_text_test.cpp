#include "platform/ado/unicode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ado::Utf8ToBstr;
using platform::ado::Utf8ToWide;

TEST(UnicodeText, Utf8DecodesToUtf16WithReplacementsForMalformedBytes) {
    struct Case {
        const char* utf8;
        std::u16string want;
    };
    const Case kCases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"Grüße", u"Grüße"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\x80z", u"a\uFFFDz"},       // a lone continuation byte
        {"\xC3", u"\uFFFD"},           // a sequence cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // an overlong form
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.want);
    }
}

TEST(UnicodeText, BstrsHoldExactlyTheDecodedText) {
    // ASCII texts of every length around the blocks the conversion widens at once, and texts
    // whose first byte beyond ASCII sits at the start, inside a block or in the rest after it.
    std::vector<std::string> texts;
    for (size_t length = 0; length <= 25; ++length)
        texts.push_back(std::string(length, 'a') + std::string(length % 3, '~'));
    for (size_t at : {0, 1, 7, 8, 9, 15, 16, 17, 20}) {
        for (const char* other : {"\xC3\xA9", "\x80", "\xF0\x9F\x98\x80", "\x7F\xC3"}) {
            std::string text(21, 'x');
            text.insert(at, other);
            texts.push_back(text);
        }
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        BSTR bstr = Utf8ToBstr(text);
        ASSERT_NE(bstr, nullptr);
        EXPECT_EQ(std::u16string(bstr, SysStringLen(bstr)), Utf8ToWide(text));
        EXPECT_EQ(bstr[SysStringLen(bstr)], u'\0');
        SysFreeString(bstr);
    }
}

} // namespace
