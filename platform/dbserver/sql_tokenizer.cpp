/*
 * Cuts a statement into tokens, choosing the kind from the next one or two characters. Each call
 * of Tokenizer::Next takes one token and moves the position to its end; spaces and comments are
 * tokens too, so the texts joined in order give the input again. Quotes and doubled quotes stay in
 * the token text until NameOf or StringContent removes them. DottedNameParts builds on both steps
 * to split a qualified name.
 */
#include "platform/dbserver/sql_tokenizer.h"

#include "platform/dbserver/server_error.h"

#include <cctype>

namespace platform::dbserver {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes of 0x80 and above belong to names: UTF-8 sequences of letters.
bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A digit, '$' or '@' continues a name but cannot start one: a$1 is one word, while a leading '@'
// begins a variable.
bool IsNamePart(char c) {
    return IsNameStart(c) || IsDigit(c) || c == '$' || c == '@';
}

// Position just behind the closing quote of a text that opens at start, where a doubled quote
// stands for one; npos when it is not closed.
size_t SkipDelimited(std::string_view text, size_t start, char close) {
    size_t i = start + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            // In 'it''s' the quotes at 3 and 4 are skipped as a pair, and the one at 6 closes the
            // text, giving 7.
            if (i + 1 < text.size() && text[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return std::string_view::npos;
}

size_t SkipBlockComment(std::string_view text, size_t start) {
    int depth = 0;
    size_t i = start;
    while (i + 1 < text.size()) {
        if (text[i] == '/' && text[i + 1] == '*') {
            ++depth;
            i += 2;
        } else if (text[i] == '*' && text[i + 1] == '/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

size_t SkipNumber(std::string_view text, size_t i) {
    // A bare 0x without digits is taken as a number too.
    if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])))
            ++i;
        return i;
    }
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    // One decimal point at most, with digits optional behind it: 1. is one number, and 1.2.3
    // splits into 1.2 and .3.
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is looked at through j and taken only when a digit follows, so 1e+5 is one
        // number but 1e becomes the number 1 and the word e.
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            i = j;
            while (i < text.size() && IsDigit(text[i]))
                ++i;
        }
    }
    return i;
}

[[noreturn]] void ThrowUnclosed(const char* what) {
    throw ServerError(ErrorKind::Syntax, std::string("Unclosed ") + what + " in the statement.");
}

// Keeps the first quote of each pair and skips the second; a single quote stays as it is.
std::string Undouble(std::string_view inner, char quote) {
    std::string out;
    out.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == quote && i + 1 < inner.size() && inner[i + 1] == quote)
            ++i;
    }
    return out;
}

} // namespace

bool Tokenizer::Next(Token& token) {
    static constexpr std::string_view kTwoCharSymbols[] = {"<=", ">=", "<>", "!=", "||", "!<",
                                                           "!>", "::", "==", "<<", ">>"};
    const std::string_view text = m_text;
    const size_t i = m_position;
    if (i >= text.size())
        return false;
    const char c = text[i];
    // The NUL at the end of the text matches none of the two-character tests below, so they need
    // no bounds check.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // Starts as a one-character symbol, which is what a character that no branch claims becomes.
    // Each token is at least one character long, so a loop over Next comes to an end.
    size_t end = i + 1;
    TokenKind kind = TokenKind::Symbol;
    if (IsSpace(c)) {
        kind = TokenKind::Space;
        while (end < text.size() && IsSpace(text[end]))
            ++end;
    } else if (c == '-' && next == '-') {
        kind = TokenKind::Comment;
        // The line break is left out of the comment and begins the following space token.
        end = text.find('\n', i);
        end = end == std::string_view::npos ? text.size() : end;
    } else if (c == '/' && next == '*') {
        kind = TokenKind::Comment;
        end = SkipBlockComment(text, i);
        if (end == std::string_view::npos)
            ThrowUnclosed("comment");
    } else if (c == '\'') {
        kind = TokenKind::String;
        end = SkipDelimited(text, i, '\'');
        if (end == std::string_view::npos)
            ThrowUnclosed("quotation mark");
    } else if ((c == 'N' || c == 'n') && next == '\'') {
        // Tested ahead of the word branch, which would otherwise take the N as a name and leave
        // the text as an ordinary string. The quote stands at i + 1, so the skip starts there.
        kind = TokenKind::NationalString;
        end = SkipDelimited(text, i + 1, '\'');
        if (end == std::string_view::npos)
            ThrowUnclosed("quotation mark");
    } else if (c == '"') {
        kind = TokenKind::QuotedName;
        end = SkipDelimited(text, i, '"');
        if (end == std::string_view::npos)
            ThrowUnclosed("quoted name");
    } else if (c == '[') {
        kind = TokenKind::BracketName;
        end = SkipDelimited(text, i, ']');
        if (end == std::string_view::npos)
            ThrowUnclosed("bracketed name");
    } else if (IsDigit(c) || (c == '.' && IsDigit(next))) {
        // A point counts as a number only before a digit: a.b has a symbol between two words, but
        // a.5 gives the word a and the number .5.
        kind = TokenKind::Number;
        end = SkipNumber(text, i);
    } else if (c == '@') {
        kind = next == '@' ? TokenKind::SystemVariable : TokenKind::Variable;
        end = next == '@' ? i + 2 : i + 1;
        while (end < text.size() && IsNamePart(text[end]))
            ++end;
    } else if (IsNameStart(c)) {
        kind = TokenKind::Word;
        while (end < text.size() && IsNamePart(text[end]))
            ++end;
    } else if (c == '?') {
        kind = TokenKind::Marker;
    } else {
        // A listed pair becomes one symbol, so <= is not split; otherwise end still covers the
        // single character.
        for (std::string_view symbol : kTwoCharSymbols) {
            if (c == symbol[0] && next == symbol[1]) {
                end = i + 2;
                break;
            }
        }
    }
    // Reached only for a complete token: when an unclosed text throws, the token and the position
    // are unchanged.
    token = Token{kind, text.substr(i, end - i)};
    m_position = end;
    return true;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    Tokenizer tokenizer(text);
    for (Token token{}; tokenizer.Next(token);)
        tokens.push_back(token);
    return tokens;
}

std::string NameOf(const Token& token) {
    // Next yields only closed names, so both delimiters are there and size() - 2 cannot wrap.
    // Other tokens are returned as written, in their own case.
    if (token.kind == TokenKind::QuotedName)
        return Undouble(token.text.substr(1, token.text.size() - 2), '"');
    if (token.kind == TokenKind::BracketName)
        return Undouble(token.text.substr(1, token.text.size() - 2), ']');
    return std::string(token.text);
}

std::string StringContent(const Token& token) {
    // Drops the N as well as the quotes: N'ab' has 5 characters, so 5 - 2 - 1 = 2 remain from
    // position 2.
    const size_t open = token.kind == TokenKind::NationalString ? 2 : 1;
    return Undouble(token.text.substr(open, token.text.size() - open - 1), '\'');
}

std::vector<std::string> DottedNameParts(std::string_view text, bool brackets) {
    // Starts with one empty part and adds one per point, so dbo..t gives dbo, an empty part and t,
    // and an empty text gives a single empty part. An empty vector means the text is no dotted
    // name, as for a b or a.5.
    std::vector<std::string> parts{std::string()};
    try {
        for (const Token& token : Tokenize(text)) {
            if (token.kind == TokenKind::Space)
                continue;
            const bool name = token.kind == TokenKind::Word ||
                              token.kind == TokenKind::QuotedName ||
                              (brackets && token.kind == TokenKind::BracketName);
            if (token.Is("."))
                parts.emplace_back();
            else if (name && parts.back().empty())
                parts.back() = NameOf(token);
            else
                return {};
        }
    } catch (const ServerError&) {
        return {}; // an unclosed quote or bracket: no name
    }
    return parts;
}

} // namespace platform::dbserver
