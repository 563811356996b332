// The texts of the export's XML documents: the escape table, the writing of every byte of a
// value, the fields never exported, element names and the attribute texts of a ROW.
#include "exchange/xml_escape_table.h"
#include "exchange/xml_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlEscapeTable, NineBytesAreReferencesAndTheOthersThemselves) {
    const struct {
        unsigned char byte;
        const char* text;
    } kEscaped[] = {{9, "&#x9;"},  {10, "&#xA;"},  {13, "&#xD;"}, {32, "&#x20;"}, {34, "&quot;"},
                    {38, "&amp;"}, {39, "&apos;"}, {60, "&lt;"},  {62, "&gt;"}};
    for (const auto& c : kEscaped)
        EXPECT_EQ(XmlEscapeTable[c.byte], c.text) << static_cast<int>(c.byte);
    int itself = 0;
    for (unsigned b = 0; b < 256; ++b)
        if (XmlEscapeTable[static_cast<unsigned char>(b)] == std::string(1, static_cast<char>(b)))
            ++itself;
    EXPECT_EQ(itself, 256 - 9);
}

TEST(XmlEscapeTable, EveryByteOfAValueGivesWellFormedText) {
    struct Case {
        std::string value;
        const char* want;
        bool whole;
    };
    const Case kCases[] = {
        {"a b", "a&#x20;b", true},
        {"Tom & Jerry", "Tom&#x20;&amp;&#x20;Jerry", true},
        {"<\"'>", "&lt;&quot;&apos;&gt;", true},
        {"\t\n\r", "&#x9;&#xA;&#xD;", true},
        // XML 1.0 holds no other byte below 32: left out.
        {std::string("a\0b", 3), "ab", false},
        {"\x01\x08\x0B\x0C\x1F", "", false},
        // The declared ISO-8859-1 would read 128 to 159 as control characters: references to
        // their code page 1252 characters; 0x81 has none and stays its own code.
        {"\x80", "&#x20AC;", true},
        {"\x81\x8A\x9F", "&#x81;&#x160;&#x178;", true},
        {"\xA0\xE4\xFF", "\xA0\xE4\xFF", true},
        {"", "", true},
    };
    for (const Case& c : kCases) {
        std::string out = "x";
        EXPECT_EQ(AppendXmlValue(out, c.value), c.whole) << c.want;
        EXPECT_EQ(out, std::string("x") + c.want);
    }
}

TEST(XmlEscapeTable, SkippedFieldsAreExactAndCaseCounts) {
    for (const char16_t* name :
         {u"rowguid", u"RIGHTS", u"OWNER", u"OWNER_GROUP", u"WORLD_GROUP", u"DELETE_DATE",
          u"DELETE_INITIATOR", u"FILE_ORIG_AT", u"FILE_ORIG_TO"})
        EXPECT_TRUE(IsXmlSkippedField(name));
    for (const char16_t* name : {u"ROWGUID", u"owner", u"OWNER ", u"FILE_ORIG", u"NAME", u""})
        EXPECT_FALSE(IsXmlSkippedField(name));
}

TEST(XmlNames, NamesOfElements) {
    struct Case {
        std::string name;
        bool ok;
    };
    const Case kCases[] = {
        {"NAME", true},
        {"_x", true},
        {"a1.b-c", true},
        {"\xC4rger", true},
        {"x\xB7y", true},
        {"", false},
        {"1A", false},
        {"-a", false},
        {"a b", false},
        {"a:b", false},
        {"a<b", false},
        {"a&b", false},
        {"\x80x", false},
        {"x\x9F", false},
        {"\xD7x", false},
        {"a=b", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IsXmlName(c.name), c.ok) << c.name;
}

TEST(XmlNames, AttributeTextsOfARow) {
    struct Case {
        std::string text;
        bool ok;
    };
    const Case kCases[] = {
        {"a=\"1\"", true},
        {" a = '1'  b=\"x y\" ", true},
        {"a=\"it's\" b='say \"hi\"'", true},
        {"a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x20AC;\"", true},
        {"a=\"\xE4\"", true},
        {"a=\"\t\n\"", true},
        {"   ", true},
        {"a", false},
        {"a=", false},
        {"a=1", false},
        {"a=\"1", false},
        {"a=\"1\"b=\"2\"", false},
        {"a=\"1\" a=\"2\"", false},
        {"1a=\"1\"", false},
        {"a=\"<\"", false},
        {"a=\"&\"", false},
        {"a=\"&nbsp;\"", false},
        {"a=\"&#0;\"", false},
        {"a=\"&#xD800;\"", false},
        {"a=\"&#x;\"", false},
        {"a=\"\x01\"", false},
        {"a=\"\x80\"", false},
        {"a=\"x\"/", false},
        {"a=\"x\">", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IsXmlAttributeText(c.text), c.ok) << c.text;
}

} // namespace
