// XML files of outside origin as the bulk loader reads them.
#include "platform/xmlbulk/xml_input.h"

#include "platform/com/code_page.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace platform::xmlbulk {

namespace {

// No reference expansion (references are checked and decoded here), no end-of-line change, but
// every node kind that must be refused is kept so that it can be seen.
constexpr unsigned kParseFlags = pugi::parse_cdata | pugi::parse_declaration | pugi::parse_doctype |
                                 pugi::parse_pi | pugi::parse_comments;

// The reference at text (just behind its "&") decoded into out; the length taken up to and with
// its ";", or 0 when it is no predefined or character reference.
std::size_t DecodeReference(const char* text, std::string& out) {
    static const struct {
        const char* name;
        char value;
    } kPredefined[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    for (const auto& entity : kPredefined) {
        const std::size_t length = std::strlen(entity.name);
        if (std::strncmp(text, entity.name, length) == 0) {
            out += entity.value;
            return length;
        }
    }
    if (text[0] != '#')
        return 0;
    const bool hex = text[1] == 'x';
    const char* digits = text + (hex ? 2 : 1);
    const char* end = digits;
    while (hex ? std::isxdigit(static_cast<unsigned char>(*end)) != 0
               : (*end >= '0' && *end <= '9'))
        ++end;
    if (end == digits || *end != ';' || end - digits > 8)
        return 0;
    const unsigned long code = std::strtoul(digits, nullptr, hex ? 16 : 10);
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    if (code < 0x10000) {
        out += com::WideToAnsi(std::u16string(1, static_cast<char16_t>(code)));
    } else {
        out += '?'; // outside the 16-bit plane: no form in code page 1252
    }
    return static_cast<std::size_t>(end - text) + 1;
}

// Decodes the references of a text node's value; false for a bad "&".
bool DecodeText(const char* value, std::string& out) {
    for (const char* p = value; *p != '\0'; ++p) {
        if (*p != '&') {
            out += *p;
            continue;
        }
        const std::size_t taken = DecodeReference(p + 1, out);
        if (taken == 0)
            return false;
        p += taken;
    }
    return true;
}

// Checks every node of the document without recursion: no DOCTYPE, no processing instruction,
// no bad reference in a text or an attribute.
bool CheckNodes(const pugi::xml_document& document, std::string& error) {
    for (pugi::xml_node node = document.first_child(); node;) {
        switch (node.type()) {
        case pugi::node_doctype:
            error = "a DOCTYPE";
            return false;
        case pugi::node_pi:
            error = "a processing instruction";
            return false;
        case pugi::node_declaration:
            if (node != document.first_child()) {
                error = "a declaration after the start";
                return false;
            }
            break;
        case pugi::node_pcdata: {
            std::string ignored;
            if (!DecodeText(node.value(), ignored)) {
                error = "an \"&\" that begins no reference";
                return false;
            }
            break;
        }
        default:
            break;
        }
        for (const pugi::xml_attribute attribute : node.attributes()) {
            std::string ignored;
            if (!DecodeText(attribute.value(), ignored)) {
                error = "an \"&\" that begins no reference";
                return false;
            }
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling() && node.parent() != document)
            node = node.parent();
        node = node ? node.next_sibling() : pugi::xml_node();
    }
    return true;
}

} // namespace

bool ParseXmlInput(const std::string& text, pugi::xml_document& document, std::string& error) {
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
    if (!parsed) {
        error = std::string("no XML: ") + parsed.description() + " at byte " +
                std::to_string(parsed.offset);
        return false;
    }
    if (!CheckNodes(document, error))
        return false;
    int roots = 0;
    for (const pugi::xml_node node : document.children())
        roots += node.type() == pugi::node_element ? 1 : 0;
    if (roots != 1) {
        error = "not one root element";
        return false;
    }
    return true;
}

bool ElementText(const pugi::xml_node& element, std::string& text, std::string& error) {
    text.clear();
    for (const pugi::xml_node node : element.children()) {
        switch (node.type()) {
        case pugi::node_element:
            error = "an element below a field";
            return false;
        case pugi::node_pcdata:
            if (!DecodeText(node.value(), text)) {
                error = "an \"&\" that begins no reference";
                return false;
            }
            break;
        case pugi::node_cdata:
            text += node.value();
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace platform::xmlbulk
