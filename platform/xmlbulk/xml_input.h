#pragma once
// XML files of outside origin as the bulk loader reads them: parsed by pugixml without its own
// reference expansion, refused with a DOCTYPE, a processing instruction, more or other than one
// root element, or an "&" that begins neither a predefined nor a character reference (no entity
// is ever declared or expanded). Texts are code page 1252 bytes, as the export writes them. No
// state; any thread.

#include <pugixml.hpp>

#include <string>

namespace platform::xmlbulk {

// Parses the text into the document: true, or false with the reason in error.
bool ParseXmlInput(const std::string& text, pugi::xml_document& document, std::string& error);
// The text of an element's character data and CDATA sections, references decoded (a character
// without a form in code page 1252 becomes "?"); false with the reason when the element has an
// element below it.
bool ElementText(const pugi::xml_node& element, std::string& text, std::string& error);

} // namespace platform::xmlbulk
