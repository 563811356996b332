// Parsing RecInfo field lines and STD description lines.
#include "exchange/textrecords/text_in_lines.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/number_text.h"
#include "script/qel_token.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace textrecords {

namespace {

constexpr std::size_t kNameLimit = 64;
constexpr std::size_t kFixedNameWidth = 10;
constexpr std::size_t kDescriptionNameLimit = 127;

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::size_t SkipWhite(const std::string& text, std::size_t at) {
    while (at < text.size() && IsWhite(text[at]))
        ++at;
    return at;
}

// A value that begins with a double quote: the text up to the first unescaped quote, with
// \n, \t and \r standing for their characters and a backslash before any other character for
// that character.
std::string Unquoted(const std::string& value) {
    std::string text;
    for (std::size_t at = 1; at < value.size(); ++at) {
        const char c = value[at];
        if (c == '"')
            break;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++at == value.size())
            break;
        const char escaped = value[at];
        text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
    }
    return text;
}

// The named forms' value from the position behind the "=".
std::string NamedValue(const std::string& line, std::size_t at) {
    const std::string value = line.substr(at);
    return !value.empty() && value[0] == '"' ? Unquoted(value) : value;
}

} // namespace

RecInfoLine ParseRecInfoLine(const std::string& input) {
    RecInfoLine parsed;
    std::string line = input.c_str();
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    std::size_t nameEnd = 0;
    while (nameEnd < line.size() && IsNameChar(line[nameEnd]))
        ++nameEnd;
    if (nameEnd == 0)
        return parsed;
    parsed.name = line.substr(0, std::min(nameEnd, kNameLimit));

    std::size_t at = SkipWhite(line, nameEnd);
    if (at < line.size() && line[at] == '=') {
        parsed.value = NamedValue(line, at + 1);
        return parsed;
    }
    if (at < line.size() && line[at] == '(') {
        const std::size_t close = line.find(')', at);
        if (close != std::string::npos) {
            const std::size_t equals = SkipWhite(line, close + 1);
            if (equals < line.size() && line[equals] == '=') {
                const std::string number = line.substr(at + 1, close - at - 1);
                errno = 0;
                const long offset = std::strtol(number.c_str(), nullptr, 10);
                if (offset < 0 || offset > INT_MAX || errno == ERANGE)
                    return parsed;
                parsed.offset = static_cast<int>(offset);
                parsed.value = NamedValue(line, equals + 1);
                return parsed;
            }
        }
    }
    // The fixed form: the name in columns 1 to 10, the value from column 11.
    parsed.offset = 0;
    if (nameEnd > kFixedNameWidth) {
        parsed.name = line.substr(0, kFixedNameWidth);
        parsed.value = line.substr(kFixedNameWidth);
    } else if (at >= line.size()) {
        parsed.value = "";
    } else if (at >= kFixedNameWidth) {
        parsed.value = line.substr(kFixedNameWidth);
    }
    return parsed;
}

FieldDescription ParseFieldDescriptionLine(const std::string& line) {
    FieldDescription description;
    QEL_TOKEN token(line.c_str(), static_cast<unsigned>(line.size()), 0);
    const std::string first(token.current(), token.length());
    token.next();
    const std::string second(token.current(), token.length());
    token.next();
    const std::string third(token.current(), token.length());
    token.next();
    const std::string fourth(token.current(), token.length());
    const char* tail = nullptr;
    if (second.size() != 1) {
        description.result = -1;
        tail = "! 2nd spacedel. Element must be C or D or N";
    } else if (std::string_view("CDN").find(static_cast<char>(std::toupper(
                   static_cast<unsigned char>(second[0])))) == std::string_view::npos) {
        description.result = -2;
        tail = "! 2nd space delimited Element must be C or D or N";
    } else if (first.empty()) {
        description.result = -3;
        tail = "! 1nd space delimited Element is Fieldname";
    }
    if (tail != nullptr) {
        errplog(3249, "invalid line \"%s\"%s", line.c_str(), tail);
        return description;
    }
    TextInField& field = description.field;
    field.name = first.substr(0, kDescriptionNameLimit);
    base::ansi_upper(field.name);
    field.type = static_cast<char>(std::toupper(static_cast<unsigned char>(second[0])));
    // A number beyond the int range is held at its end, never read as its low bits.
    field.length = third.empty() ? 10 : bounded_atoi(third.c_str());
    field.decimals = !fourth.empty() && field.type == 'N' ? bounded_atoi(fourth.c_str()) : 0;
    return description;
}

} // namespace textrecords
