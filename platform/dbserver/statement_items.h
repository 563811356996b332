#pragma once
// A statement text as the dialect translators walk it: its tokens without blanks and comments,
// each with the blanks before it and, for "(", the index of its ")"; parenthesised groups are
// balanced once constructed. Views the caller's text, which must outlive it; no state shared.

#include "platform/dbserver/sql_tokenizer.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::dbserver {

// No item: the end of an open range, or the empty part of a name such as db..table.
constexpr size_t kNoItem = static_cast<size_t>(-1);

// The errors a server answers for unbalanced parentheses (message and native number).
struct ParenthesisErrors {
    const char* stray_close; // a ")" without its "("
    int stray_close_native;
    const char* unclosed; // a "(" without its ")"
    int unclosed_native;
};

// True when the word is one of the words, case ignored.
bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words);

class StatementItems {
public:
    struct Item {
        Token token;
        std::string lead; // blanks and comments before the token, a comment as one blank
        size_t match;     // for "(": the index of its ")"
    };

    // Throws ServerError (syntax, with the given texts) for unbalanced parentheses, and for an
    // unterminated string, name or comment.
    StatementItems(std::string_view statement, const ParenthesisErrors& errors);

    size_t size() const { return m_items.size(); }
    const Item& ItemAt(size_t i) const { return m_items[i]; }
    const Token& At(size_t i) const { return m_items[i].token; }
    const std::string& Lead(size_t i) const { return m_items[i].lead; }
    size_t Match(size_t i) const { return m_items[i].match; }
    // The blanks after the last token.
    const std::string& tail() const { return m_tail; }

    // Item i, before end, is this symbol / this word (case ignored). Inline: asked of nearly
    // every item, mostly answered by the length alone.
    bool IsSymbol(size_t i, size_t end, std::string_view symbol) const {
        return i < end && i < m_items.size() && At(i).kind == TokenKind::Symbol && At(i).Is(symbol);
    }
    bool IsWord(size_t i, size_t end, std::string_view word) const {
        return i < end && i < m_items.size() && At(i).kind == TokenKind::Word && At(i).Is(word);
    }
    // Behind the item, a parenthesised group skipped whole.
    size_t Skip(size_t i) const { return IsSymbol(i, kNoItem, "(") ? m_items[i].match + 1 : i + 1; }
    // The ";" that ends the statement beginning at i, or size().
    size_t StatementEnd(size_t i) const;
    // The items of [begin, end) split at the commas outside groups.
    std::vector<std::pair<size_t, size_t>> Split(size_t begin, size_t end) const;
    // The END of the CASE at item i (CASE ... END nested counted), or end when there is none.
    size_t CaseEnd(size_t i, size_t end) const;
    // The text of [begin, end) as written, from the first token to the last.
    std::string Original(size_t begin, size_t end) const;
    // The statements of the text, [begin, end) each, as statement gives them, joined with their
    // ";" and the blanks around them kept.
    std::string
    JoinStatements(const std::function<std::string(size_t begin, size_t end)>& statement) const;

private:
    std::string_view m_statement;
    std::vector<Item> m_items;
    std::string m_tail;
};

} // namespace platform::dbserver
