#pragma once
// The checks that keep the export's XML documents well-formed where a text is written as markup
// rather than as a value: element names (fields, extra pairs) and the attribute text of a ROW.
// Texts are in code page 1252, read as the ISO-8859-1 the documents declare. Pure functions, any
// thread.

#include <string_view>

// Whether the text is an XML name: a letter (ASCII, or 192 to 255 other than 215 and 247) or "_"
// first, then letters, digits, "_", "-", "." and 183. No ":", which would need a namespace.
bool IsXmlName(std::string_view name);

// Whether the text reads as the attributes of a start tag: NAME="value" or NAME='value'
// separated by white space (which may also stand around "=" and at either end; white space alone
// holds no attribute),
// each name an XML name and given once, each value without its own quote or "<", "&" only as a
// reference ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;" or a character reference to a character
// XML holds), and no byte that XML cannot hold or that ISO-8859-1 reads as a control character
// (0 to 31 other than tab, line feed and carriage return; 128 to 159).
bool IsXmlAttributeText(std::string_view text);
