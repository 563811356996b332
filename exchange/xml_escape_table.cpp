// The export's escape table, the writing of a value through it, and the fields never exported.
#include "exchange/xml_escape_table.h"

#include "platform/com/code_page.h"

#include <cstdio>

namespace {

XmlEscapeTexts MakeEscapeTable() {
    XmlEscapeTexts table;
    for (unsigned b = 0; b < 256; ++b)
        table.text[b] = std::string(1, static_cast<char>(b));
    table.text[9] = "&#x9;";
    table.text[10] = "&#xA;";
    table.text[13] = "&#xD;";
    table.text[32] = "&#x20;";
    table.text[34] = "&quot;";
    table.text[38] = "&amp;";
    table.text[39] = "&apos;";
    table.text[60] = "&lt;";
    table.text[62] = "&gt;";
    return table;
}

// The references of the bytes 128 to 159 to their code page 1252 characters.
struct HighControlReferences {
    std::string text[32];
};

HighControlReferences MakeHighControlReferences() {
    HighControlReferences references;
    for (unsigned b = 128; b < 160; ++b) {
        const std::u16string wide = platform::com::AnsiToWide(std::string(1, static_cast<char>(b)));
        char reference[16];
        std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(wide[0]));
        references.text[b - 128] = reference;
    }
    return references;
}

const HighControlReferences kHighControlReferences = MakeHighControlReferences();

bool IsLeftOut(unsigned char byte) {
    return byte < 32 && byte != '\t' && byte != '\n' && byte != '\r';
}

} // namespace

const XmlEscapeTexts XmlEscapeTable = MakeEscapeTable();

bool AppendXmlValue(std::string& out, std::string_view value) {
    bool whole = true;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsLeftOut(byte))
            whole = false;
        else if (byte >= 128 && byte < 160)
            out += kHighControlReferences.text[byte - 128];
        else
            out += XmlEscapeTable[byte];
    }
    return whole;
}

bool IsXmlSkippedField(std::u16string_view name) {
    static constexpr std::u16string_view kSkipped[] = {
        u"rowguid",     u"RIGHTS",           u"OWNER",        u"OWNER_GROUP", u"WORLD_GROUP",
        u"DELETE_DATE", u"DELETE_INITIATOR", u"FILE_ORIG_AT", u"FILE_ORIG_TO"};
    for (const std::u16string_view skipped : kSkipped)
        if (name == skipped)
            return true;
    return false;
}
