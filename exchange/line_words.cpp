#include "exchange/line_words.h"

#include "base/ansi_case.h"
#include "base/text_scan.h"

namespace exchange {

LineWords::LineWords(const std::string& line)
    : m_text(line.c_str(), line.c_str() + line.size() + 1), m_cursor(m_text.data()) {}

std::string LineWords::Next() {
    const char* word = getnextarg(&m_cursor);
    return word != nullptr ? word : "";
}

std::string LineWords::Rest() const {
    return m_cursor != nullptr ? skipspace(m_cursor) : "";
}

std::string UpperText(std::string text) {
    base::ansi_upper(text);
    return text;
}

} // namespace exchange
