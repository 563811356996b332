#pragma once
// The escapes of the export's XML documents, shared by the data documents and their mapping
// schemas: XmlEscapeTable, the text each byte of a value is written as; AppendXmlValue, which
// writes a value through it so that every value gives well-formed XML; and IsXmlSkippedField,
// the fields never exported. The tables are built during static initialisation and only read
// afterwards: any thread.

#include <string>
#include <string_view>

// 256 texts indexed by the unsigned byte: the byte itself, except tab, line feed, carriage
// return, blank, the two quotes, "&", "<" and ">", which are written as references ("&#x20;"
// for a blank).
struct XmlEscapeTexts {
    std::string text[256];
    const std::string& operator[](unsigned char byte) const { return text[byte]; }
};
extern const XmlEscapeTexts XmlEscapeTable;

// Appends the value (code page 1252) through XmlEscapeTable, except the bytes XML cannot hold
// (0 to 31 other than tab, line feed and carriage return), which are left out, and the bytes 128
// to 159, written as references to their code page 1252 characters ("&#x20AC;" for the euro
// sign), which the declared ISO-8859-1 would read as control characters. False when a byte was
// left out.
bool AppendXmlValue(std::string& out, std::string_view value);

// Whether the field is one of those never exported ("rowguid", "RIGHTS", "OWNER",
// "OWNER_GROUP", "WORLD_GROUP", "DELETE_DATE", "DELETE_INITIATOR", "FILE_ORIG_AT",
// "FILE_ORIG_TO"; exact, case counts).
bool IsXmlSkippedField(std::u16string_view name);
