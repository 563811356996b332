#pragma once
// Splits a statement into the tokens of both server dialects: words, "quoted" and [bracketed]
// names, '...' and N'...' strings, numbers, @variables, @@system variables, ? markers, comments
// (--, nested /* */), white space and symbols. Tokens view the caller's text; no state, no locks.

#include <string>
#include <string_view>
#include <vector>

namespace platform::dbserver {

enum class TokenKind {
    Space,
    Comment,
    Word,           // identifier or keyword
    QuotedName,     // "name"
    BracketName,    // [name]
    String,         // 'text'
    NationalString, // N'text'
    Number,
    Variable,       // @name
    SystemVariable, // @@name
    Marker,         // ?
    Symbol,         // operator or punctuation, one to two characters
};

struct Token {
    TokenKind kind;
    std::string_view text;

    bool IsName() const {
        return kind == TokenKind::Word || kind == TokenKind::QuotedName ||
               kind == TokenKind::BracketName;
    }
    bool Is(std::string_view symbol) const; // a symbol or word equal to it, case ignored
};

// Throws ServerError (syntax) for an unterminated string, name or comment.
std::vector<Token> Tokenize(std::string_view statement);

// A name token without its quotes or brackets (doubled closing characters made single).
std::string NameOf(const Token& token);
// A string token's content without quotes, doubled quotes made single.
std::string StringContent(const Token& token);
// The parts of a dotted name such as a.b or [a]..c, each as NameOf gives it, an omitted part
// empty; none when the text is no such name (another token, names without a dot between them, an
// unclosed quote). [bracketed] parts count only with brackets.
std::vector<std::string> DottedNameParts(std::string_view text, bool brackets);

} // namespace platform::dbserver
