#include "script/expr_lexer.h"

#include <cstring>

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool is_line_break(char c) {
    return c == '\r' || c == '\n' || c == '\f';
}

bool is_name_char(char c) {
    return ExprLexer::isLetter(c) || ExprLexer::isDigit(c) || c == '_';
}

// The length of the token that begins at p (not at the end of the text).
std::size_t token_length(const char* p) {
    static constexpr const char* kPairs[] = {"||", "&&", "==", ">=", "<=", "++", "--", "!="};
    for (const char* pair : kPairs)
        if (p[0] == pair[0] && p[1] == pair[1])
            return 2;
    const char c = p[0];
    std::size_t n = 1;
    if (c == '"') {
        // Runs to the next quote that no backslash precedes, or to the end of the text.
        while (p[n] != '\0' && !(p[n] == '"' && p[n - 1] != '\\'))
            ++n;
        return p[n] == '"' ? n + 1 : n;
    }
    if (ExprLexer::isDigit(c)) {
        while (ExprLexer::isDigit(p[n]))
            ++n;
        if (p[n] == '.') {
            ++n;
            while (ExprLexer::isDigit(p[n]))
                ++n;
            return n;
        }
        // A number directly followed by a letter or an underscore continues as a name ("2nd").
    } else if (!ExprLexer::isLetter(c) && c != '_') {
        return 1;
    }
    while (is_name_char(p[n]))
        ++n;
    return n;
}

} // namespace

ExprLexer::ExprLexer(const char* text, std::size_t length)
    : m_text(text != nullptr ? text : ""), m_length(text != nullptr ? length : 0) {
    skipSpaceAndComments();
    classify();
}

bool ExprLexer::is(const char* token) const {
    const std::size_t n = std::strlen(token);
    return m_toklen == n && std::memcmp(m_text + m_pos, token, n) == 0;
}

void ExprLexer::next() {
    m_pos += m_toklen;
    skipSpaceAndComments();
    classify();
}

void ExprLexer::seek(std::size_t position) {
    m_pos = position;
    classify();
}

ExprLexer ExprLexer::endingAt(std::size_t position) const {
    ExprLexer copy = *this;
    copy.m_length = position;
    return copy;
}

bool ExprLexer::inText(std::size_t position) const {
    return position < m_length && m_text[position] != '\0';
}

bool ExprLexer::startsWith(std::size_t position, const char* pair) const {
    return inText(position) && m_text[position] == pair[0] && inText(position + 1) &&
           m_text[position + 1] == pair[1];
}

void ExprLexer::skipSpace() {
    while (inText(m_pos) && is_space(m_text[m_pos])) {
        ++m_pos;
        // A backslash before a line break continues the line.
        if (inText(m_pos) && m_text[m_pos] == '\\' && is_line_break(m_text[m_pos + 1]))
            ++m_pos;
    }
}

void ExprLexer::skipSpaceAndComments() {
    skipSpace();
    while (startsWith(m_pos, "/*")) {
        // A comment without its end runs to the end of the text.
        m_pos += 2;
        while (inText(m_pos) && !startsWith(m_pos, "*/"))
            ++m_pos;
        if (inText(m_pos))
            m_pos += 2;
        skipSpace();
    }
}

void ExprLexer::classify() {
    m_toklen = inText(m_pos) ? token_length(m_text + m_pos) : 0;
}
