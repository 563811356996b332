#include "platform/com/bstr.h"
#include "platform/com/com_bstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::u16string Text(BSTR bstr) {
    return std::u16string(bstr != nullptr ? bstr : u"", SysStringLen(bstr));
}

TEST(Bstr, LengthPrefixAndTerminatorSurroundTheText) {
    BSTR text = SysAllocString(u"abc");
    ASSERT_NE(text, nullptr);
    DWORD prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(text) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(SysStringByteLen(text), 6u);
    EXPECT_EQ(text[3], u'\0');
    SysFreeString(text);
}

TEST(Bstr, AllocationFormsKeepTheirLengths) {
    struct Case {
        const char* name;
        BSTR bstr;
        UINT chars;
        UINT bytes;
        std::u16string text;
    };
    const Case kCases[] = {
        {"null text", SysAllocString(nullptr), 0, 0, u""},
        {"empty text", SysAllocString(u""), 0, 0, u""},
        {"embedded NUL", SysAllocStringLen(u"a\0b", 3), 3, 6, std::u16string(u"a\0b", 3)},
        {"length only", SysAllocStringLen(nullptr, 2), 2, 4, std::u16string(2, u'\0')},
        {"odd bytes", SysAllocStringByteLen("xyz", 3), 1, 3, std::u16string(1, u'x' | u'y' << 8)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SysStringLen(c.bstr), c.chars);
        EXPECT_EQ(SysStringByteLen(c.bstr), c.bytes);
        EXPECT_EQ(Text(c.bstr), c.text);
        SysFreeString(c.bstr);
    }
    SysFreeString(nullptr);
}

TEST(Bstr, ByteLengthBlobKeepsEveryByteAndEndsInNul) {
    const char blob[] = {0x02, 0x00, 0x00, 0x00, 0x41, 0x42, 0x00};
    BSTR bstr = SysAllocStringByteLen(blob, sizeof(blob));
    EXPECT_EQ(SysStringByteLen(bstr), sizeof(blob));
    EXPECT_EQ(std::memcmp(bstr, blob, sizeof(blob)), 0);
    EXPECT_EQ(reinterpret_cast<const char*>(bstr)[sizeof(blob)], 0);
    EXPECT_EQ(reinterpret_cast<const char*>(bstr)[sizeof(blob) + 1], 0);
    SysFreeString(bstr);
}

TEST(Bstr, ReallocationMayReadFromTheOldText) {
    BSTR bstr = SysAllocString(u"hello world");
    ASSERT_TRUE(SysReAllocString(&bstr, bstr + 6));
    EXPECT_EQ(Text(bstr), u"world");
    ASSERT_TRUE(SysReAllocStringLen(&bstr, bstr, 3));
    EXPECT_EQ(Text(bstr), u"wor");
    EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
    SysFreeString(bstr);
}

TEST(ComBstr, OwnsCopiesAndAppends) {
    CComBSTR a(u"ab");
    CComBSTR b = a;
    EXPECT_NE(a.m_str, b.m_str);
    b.Append(u"cd");
    b.AppendBSTR(CComBSTR(2, u"\0e"));
    EXPECT_EQ(Text(b), std::u16string(u"abcd\0e", 6));
    EXPECT_EQ(Text(a), u"ab");
    a = a.m_str + 1; // assigning from its own text
    EXPECT_EQ(Text(a), u"b");
    CComBSTR empty;
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(empty.Append(nullptr), S_OK);
    EXPECT_EQ(empty.m_str, nullptr);
    BSTR* slot = &a;
    EXPECT_EQ(*slot, nullptr);
    *slot = SysAllocString(u"new");
    EXPECT_EQ(Text(a), u"new");
}

TEST(ComBstr, ConvertsCodePage1252Texts) {
    const std::string ansi = "Gr\xFC\xDF \x80 \x81";
    CComBSTR text(ansi);
    EXPECT_EQ(Text(text), u"Gr\u00FC\u00DF \u20AC \u0081");
    EXPECT_EQ(text.ToAnsi(), ansi);
}

} // namespace
