/*
 * Reads a statement into a flat array of tokens in one pass, pairing each "(" with its ")" by a
 * stack of open indexes. The walks over statements, commas and CASE step with Skip, which jumps
 * over a group through that pairing, so they stop only at items of their own depth. Original cuts
 * the caller's text by token positions, while JoinStatements rebuilds a text from its callback's
 * output, the stored blanks and the tail.
 */
#include "platform/dbserver/statement_items.h"

#include "platform/dbserver/server_error.h"

#include <algorithm>

namespace platform::dbserver {

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return SameName(word, w); });
}

StatementItems::StatementItems(std::string_view statement, const ParenthesisErrors& errors)
    : m_statement(statement) {
    // An unterminated string, name or comment is reported before unbalanced parentheses: the
    // whole text is read before a stray ")" is.
    m_items.reserve(statement.size() / 8 + 4); // about one item in eight characters
    Tokenizer tokenizer(statement);
    std::string lead;
    std::vector<size_t> open;
    bool stray_close = false;
    for (Token token{}; tokenizer.Next(token);) {
        if (token.kind == TokenKind::Space) {
            lead += token.text;
            continue;
        }
        if (token.kind == TokenKind::Comment) {
            // One blank keeps the tokens on either side of a comment apart when the text is
            // rebuilt.
            lead += ' ';
            continue;
        }
        if (token.Is("(")) {
            open.push_back(m_items.size());
        } else if (token.Is(")")) {
            if (open.empty()) {
                stray_close = true;
            } else {
                // The ")" is not yet pushed, so the size is its index: in "f(a)" item 1 gets match
                // 3.
                m_items[open.back()].match = m_items.size();
                open.pop_back();
            }
        }
        m_items.push_back(Item{token, std::move(lead), kNoItem});
        // A moved-from string has no specified content, so it is emptied before the next blanks
        // are added.
        lead.clear();
    }
    if (stray_close)
        throw ServerError(ErrorKind::Syntax, errors.stray_close, errors.stray_close_native);
    if (!open.empty())
        throw ServerError(ErrorKind::Syntax, errors.unclosed, errors.unclosed_native);
    m_tail = std::move(lead);
}

size_t StatementItems::StatementEnd(size_t i) const {
    while (i < m_items.size() && !IsSymbol(i, kNoItem, ";"))
        i = Skip(i);
    return i;
}

std::vector<std::pair<size_t, size_t>> StatementItems::Split(size_t begin, size_t end) const {
    std::vector<std::pair<size_t, size_t>> parts;
    size_t start = begin;
    for (size_t i = begin; i < end; i = Skip(i)) {
        if (IsSymbol(i, end, ",")) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    // An empty range gives no parts, but a comma always has a part behind it: "a," gives [0,1) and
    // [2,2).
    if (start < end || !parts.empty())
        parts.emplace_back(start, end);
    return parts;
}

size_t StatementItems::CaseEnd(size_t i, size_t end) const {
    size_t k = i + 1;
    for (int depth = 1; k < end; k = Skip(k)) {
        depth += IsWord(k, end, "CASE") ? 1 : IsWord(k, end, "END") ? -1 : 0;
        if (depth == 0)
            break;
    }
    // Skipping a group that reaches past end can carry k beyond it.
    return std::min(k, end);
}

std::string StatementItems::Original(size_t begin, size_t end) const {
    if (begin >= end)
        return std::string();
    // The offset holds because a token's text is a view into m_statement, not a copy.
    const size_t from = static_cast<size_t>(At(begin).text.data() - m_statement.data());
    const Token& last = At(end - 1);
    const size_t to = static_cast<size_t>(last.text.data() - m_statement.data()) + last.text.size();
    return std::string(m_statement.substr(from, to - from));
}

std::string StatementItems::JoinStatements(
    const std::function<std::string(size_t begin, size_t end)>& statement) const {
    std::string out;
    out.reserve(m_statement.size() + 16);
    const size_t n = m_items.size();
    for (size_t i = 0; i < n;) {
        const size_t end = StatementEnd(i);
        // The callback must write the blanks before its own items; only those before ";" and the
        // tail are added here. For "a;;b" it is also called with the empty range [2,2).
        out += statement(i, end);
        if (end < n) {
            out += m_items[end].lead;
            out += ';';
        }
        i = end + 1;
    }
    out += m_tail;
    return out;
}

} // namespace platform::dbserver
