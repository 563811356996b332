#include "script/subst_line_quote.h"

#include "script/subst_scan.h"

namespace {

bool is_control(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether each "(" of the text has its ")" after it and each ")" its "(" before it: such a text
// leaves the grouping of the line around it as it was.
bool balanced_parentheses(std::string_view text) {
    long depth = 0;
    for (const char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth < 0)
            return false;
    }
    return depth == 0;
}

// The value with each sign that starts a reference or call within it ("$(", "$NAME", "#(",
// "@(") written as the language's escape, so that a function of the line that substitutes its
// argument again gets the value back; a sign that starts nothing stays as it is (a folder named
// "a$" stays that folder for a command that takes it as it is).
std::string escape_calls(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        const bool name =
            (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || next == '_';
        const bool starts = next == '(' || (c == '$' && (name || next == '{'));
        if ((c == '$' || c == '#' || c == '@') && starts) {
            escaped += "#(";
            escaped += c;
            escaped += ')';
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

void SubstLineQuoting::Configured(std::string_view text) {
    if (m_kind == SubstLineKind::Text)
        return;
    // A statement's texts are in single quotes; its double quotes (a name, or the whole statement
    // enclosed) leave a value's form as it is between them.
    const bool sql = m_kind == SubstLineKind::SqlStatement;
    for (const char c : text) {
        if (m_open != 0) {
            if (c == m_open)
                m_open = 0;
        } else if (c == '\'' || (c == '"' && !sql)) {
            m_open = c;
        }
    }
}

std::optional<std::string> SubstLineQuoting::Value(std::string_view value,
                                                   std::string* reason) const {
    switch (m_kind) {
    case SubstLineKind::Text:
        return std::string(value);
    case SubstLineKind::ShellLine:
        return WordValue(value, true, reason);
    case SubstLineKind::ProcedureCall:
        return WordValue(value, false, reason);
    case SubstLineKind::SqlStatement:
        return SqlValue(value);
    }
    return std::string(value);
}

std::optional<std::string> SubstLineQuoting::WordValue(std::string_view value, bool shell,
                                                       std::string* reason) const {
    const auto refuse = [reason](const char* why) -> std::optional<std::string> {
        if (reason != nullptr)
            *reason = why;
        return std::nullopt;
    };
    if (shell) {
        for (const char c : value) {
            if (is_control(c))
                return refuse("holds a line break or another control character, which a shell "
                              "line cannot carry");
            if (c == ';')
                return refuse("holds a ';', which ends a command of a shell line");
        }
    }
    if (!balanced_parentheses(value))
        return refuse("holds a '(' or ')' without its match");
    if (m_open != 0) {
        if (value.find(m_open) != std::string_view::npos)
            return refuse("holds the quote that encloses it in the line");
        return escape_calls(value);
    }
    bool needsQuotes = false;
    for (const char c : value)
        needsQuotes = needsQuotes || is_white(c) || c == '"' || c == '\'';
    if (!needsQuotes)
        return escape_calls(value);
    if (shell) {
        // An outside program's words are split at white space outside double quotes alone: a
        // double quote cannot stand in one.
        if (value.find('"') != std::string_view::npos)
            return refuse("holds a double quote, which a word of a shell line cannot carry");
        return '"' + escape_calls(value) + '"';
    }
    const char quote = value.find('"') != std::string_view::npos ? '\'' : '"';
    if (quote == '\'' && value.find('\'') != std::string_view::npos)
        return refuse("holds both a double and a single quote");
    return quote + escape_calls(value) + quote;
}

std::optional<std::string> SubstLineQuoting::SqlValue(std::string_view value) const {
    if (m_open == '\'') {
        std::string doubled;
        for (const char c : value) {
            doubled += c;
            if (c == '\'')
                doubled += c;
        }
        return doubled;
    }
    // A number as its own digits: a key compares with its column as a number.
    if (const std::optional<std::string> number = subst_sql_number(value);
        number && *number == value)
        return *number;
    return subst_sql_literal(value);
}
