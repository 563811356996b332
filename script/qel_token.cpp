#include "script/qel_token.h"

#include <cstdint>
#include <cstring>

namespace {

const char kEmptyText[] = "";

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_name_char(char c) {
    return is_name_start(c) || is_digit(c);
}

bool is_two_char_operator(char a, char b) {
    static const char* const kPairs[] = {"||", "&&", "==", ">=", "<=", "++", "--", "!="};
    for (const char* pair : kPairs)
        if (pair[0] == a && pair[1] == b)
            return true;
    return false;
}

} // namespace

QEL_TOKEN::QEL_TOKEN(const char* text, unsigned length, unsigned flags) {
    set(text, length, flags);
}

QEL_TOKEN::QEL_TOKEN(unsigned flags) {
    reset(flags);
}

void QEL_TOKEN::reset(unsigned flags) {
    m_text = kEmptyText;
    m_length = 0;
    m_position = 0;
    m_tokenLength = 0;
    m_flags = flags;
    m_line = 0;
}

const char* QEL_TOKEN::set(const char* text, unsigned length, unsigned flags) {
    reset(flags);
    if (text == nullptr)
        return nullptr;
    m_text = text;
    m_length = length;
    return next();
}

void QEL_TOKEN::assign(const QEL_TOKEN& other) {
    m_text = other.m_text;
    m_length = other.m_length;
    m_position = other.m_position;
    m_tokenLength = other.m_tokenLength;
    m_flags = other.m_flags;
    m_line = other.m_line;
    current();
}

const char* QEL_TOKEN::current() {
    if (m_position < m_length)
        return m_text + m_position;
    m_tokenLength = 0;
    return kEmptyText;
}

void QEL_TOKEN::skipSpace() {
    while (is_white(at(m_position))) {
        if (m_text[m_position] == '\n')
            ++m_line;
        ++m_position;
    }
}

void QEL_TOKEN::advance(unsigned n) {
    for (; n > 0 && at(m_position) != '\0'; --n) {
        if (m_text[m_position] == '\n')
            ++m_line;
        ++m_position;
    }
}

void QEL_TOKEN::skipLineComment() {
    while (at(m_position) != '\0' && at(m_position) != '\n')
        ++m_position;
}

void QEL_TOKEN::skipBlockComment() {
    advance(2);
    while (at(m_position) != '\0' && !(at(m_position) == '*' && at(m_position + 1) == '/'))
        advance(1);
    advance(2);
}

const char* QEL_TOKEN::skipComments() {
    for (;;) {
        const char c = at(m_position);
        const char d = c != '\0' ? at(m_position + 1) : '\0';
        if (c == '/' && d == '*')
            skipBlockComment();
        else if (c == '/' && d == '/')
            skipLineComment();
        else
            break;
        skipSpace();
    }
    return current();
}

const char* QEL_VIEW_TOKEN::skipComments() {
    for (;;) {
        const char c = at(position());
        const char d = c != '\0' ? at(position() + 1) : '\0';
        if (c == '/' && d == '*')
            skipBlockComment();
        else if (c == '-' && d == '-')
            skipLineComment();
        else
            break;
        skipSpace();
    }
    return current();
}

const char* QEL_TOKEN::next() {
    advance(m_tokenLength);
    skipSpace();
    skipComments();
    m_tokenLength = 0;
    if (m_position >= m_length) {
        m_position = m_length;
        return m_text + m_length;
    }
    const unsigned start = m_position;
    const char c = at(start);
    if (c == '\0')
        return m_text + start;
    unsigned end = start + 1;
    const char d = at(start + 1);
    if (is_two_char_operator(c, d)) {
        end = start + 2;
    } else if (std::strchr("!()=;,+-*/%", c) != nullptr) {
        end = start + 1;
    } else if (c == '"' || (c == '\'' && (m_flags & kSingleQuotes))) {
        // A quote after a backslash does not end the string; an unclosed one runs to the end.
        while (at(end) != '\0' && !(at(end) == c && at(end - 1) != '\\'))
            ++end;
        if (at(end) == c)
            ++end;
    } else if (is_digit(c) || is_name_start(c)) {
        bool point = false;
        if (is_digit(c)) {
            end = start;
            while (is_digit(at(end)) || (at(end) == '.' && !point)) {
                point = point || at(end) == '.';
                ++end;
            }
        }
        // A name, or a number without a point that letters follow (2nd).
        if (!is_digit(c) || (!point && is_name_start(at(end)))) {
            while (is_name_char(at(end)))
                ++end;
            if ((m_flags & kHyphenNames) && at(end) == '-')
                while (is_name_char(at(end)) || at(end) == '-')
                    ++end;
        }
    }
    m_tokenLength = end - start;
    return m_text + start;
}

const char* QEL_TOKEN::matchBrackets(char open, char close) {
    if (m_tokenLength != 1 || at(m_position) != open)
        return nullptr;
    const QEL_TOKEN saved(*this);
    const unsigned start = m_position;
    unsigned end = 0;
    int depth = 0;
    // Walks this scanner itself, so that its own comment rule applies, and then goes back.
    while (m_tokenLength > 0) {
        if (m_tokenLength == 1) {
            const char c = at(m_position);
            if (c == open) {
                ++depth;
            } else if (c == close && --depth == 0) {
                end = m_position + 1;
                break;
            }
        }
        next();
    }
    assign(saved);
    if (end == 0)
        return nullptr;
    m_tokenLength = end - start;
    return m_text + start;
}

const char* QEL_TOKEN::extendTo(const QEL_TOKEN& other) {
    const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uintptr_t mine = address(m_text) + m_position;
    const std::uintptr_t end = address(m_text) + m_length;
    const std::uintptr_t theirs = address(other.m_text) + other.m_position;
    if (theirs < mine || theirs >= end)
        return nullptr;
    std::uintptr_t theirEnd = theirs + other.m_tokenLength;
    if (theirEnd > end)
        theirEnd = end;
    m_tokenLength = static_cast<unsigned>(theirEnd - mine);
    return current();
}

QEL_VIEW_TOKEN::QEL_VIEW_TOKEN(unsigned flags) : QEL_TOKEN(flags) {}

QEL_VIEW_TOKEN::QEL_VIEW_TOKEN(const char* text, unsigned length, unsigned flags)
    : QEL_TOKEN(flags) {
    // Read the first token only now, when the view's own comment rule is in place.
    set(text, length, flags);
}

QEL_SQ_TOKEN::QEL_SQ_TOKEN(const char* text, unsigned length)
    : QEL_TOKEN(text, length, kSingleQuotes) {}
