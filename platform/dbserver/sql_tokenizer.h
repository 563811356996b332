#pragma once
// Splits a statement into the tokens of both server dialects: words, "quoted" and [bracketed]
// names, '...' and N'...' strings, numbers, @variables, @@system variables, ? markers, comments
// (--, nested /* */), white space and symbols, and compares words without case. Tokens view the
// caller's text; a Tokenizer serves one caller, nothing is shared, no locks.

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

// True when the texts are equal, ASCII letters compared without case, up to a NUL they both
// hold, as strncasecmp compares in the C locale. Inline: translations ask it of nearly every
// token, mostly of a word of another length, which the first comparison settles.
inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
    return true;
}

struct Token {
    TokenKind kind;
    std::string_view text;

    bool IsName() const {
        return kind == TokenKind::Word || kind == TokenKind::QuotedName ||
               kind == TokenKind::BracketName;
    }
    // A symbol or word equal to it, case ignored.
    bool Is(std::string_view symbol) const {
        return (kind == TokenKind::Symbol || kind == TokenKind::Word) && SameName(text, symbol);
    }
};

// Reads the tokens of a statement one after the other, as Tokenize lists them.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view statement) : m_text(statement) {}
    // The next token; false behind the last. Throws ServerError (syntax) for an unterminated
    // string, name or comment.
    bool Next(Token& token);

private:
    std::string_view m_text;
    size_t m_position = 0;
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
