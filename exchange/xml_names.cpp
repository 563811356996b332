// XML names and attribute texts of the export's documents.
#include "exchange/xml_names.h"

#include <set>
#include <string>

namespace {

bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 192 && c != 215 && c != 247);
}

bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 183;
}

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A byte a value may hold as it stands.
bool IsValueByte(unsigned char c) {
    if (c < 32)
        return c == '\t' || c == '\n' || c == '\r';
    return c < 128 || c >= 160;
}

bool IsXmlChar(unsigned long code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The length of the reference at text (which begins with "&"), or 0 when it is none that a
// document without declarations may hold.
std::size_t ReferenceLength(std::string_view text) {
    const std::size_t end = text.find(';');
    if (end == std::string_view::npos)
        return 0;
    const std::string_view body = text.substr(1, end - 1);
    for (const std::string_view named : {"amp", "lt", "gt", "quot", "apos"})
        if (body == named)
            return end + 1;
    if (body.size() < 2 || body[0] != '#')
        return 0;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8)
        return 0;
    unsigned long code = 0;
    for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    return IsXmlChar(code) ? end + 1 : 0;
}

} // namespace

bool IsXmlName(std::string_view name) {
    if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0])))
        return false;
    for (const char c : name.substr(1))
        if (!IsNameChar(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool IsXmlAttributeText(std::string_view text) {
    std::set<std::string_view> names;
    std::size_t i = 0;
    const auto skipWhite = [&] {
        const std::size_t start = i;
        while (i < text.size() && IsWhite(text[i]))
            ++i;
        return i > start;
    };
    skipWhite();
    while (i < text.size()) {
        const std::size_t nameStart = i;
        while (i < text.size() && !IsWhite(text[i]) && text[i] != '=')
            ++i;
        const std::string_view name = text.substr(nameStart, i - nameStart);
        if (!IsXmlName(name) || !names.insert(name).second)
            return false;
        skipWhite();
        if (i == text.size() || text[i] != '=')
            return false;
        ++i;
        skipWhite();
        if (i == text.size() || (text[i] != '"' && text[i] != '\''))
            return false;
        const char quote = text[i++];
        while (i < text.size() && text[i] != quote) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '&') {
                const std::size_t length = ReferenceLength(text.substr(i));
                if (length == 0)
                    return false;
                i += length;
                continue;
            }
            if (c == '<' || !IsValueByte(c))
                return false;
            ++i;
        }
        if (i == text.size())
            return false;
        ++i; // the closing quote
        // The next attribute needs white space before it; white space may also end the text.
        if (!skipWhite() && i < text.size())
            return false;
    }
    return true;
}
