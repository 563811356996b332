#pragma once
// The scanner of expression texts over a NUL-terminated text it does not own (which must outlive
// it). It stands on one token at a time; copies are independent, which the compiler uses to look
// ahead and to scan function arguments. One scanner belongs to one thread.

#include <cstddef>

class ExprLexer {
public:
    // A scanner over text that ends at its NUL or after length characters, whichever comes first
    // (a null text reads as empty), standing on the first token.
    ExprLexer(const char* text, std::size_t length);

    // The current token starts here and is toklen() characters long; the empty token (length 0)
    // stands for the end of the text. A token that begins before the length may run on to the
    // NUL; one that would begin at or after it is the end.
    const char* current() const { return m_text + m_pos; }
    std::size_t toklen() const { return m_toklen; }
    std::size_t position() const { return m_pos; }
    bool atEnd() const { return m_toklen == 0; }
    // True when the current token is exactly token.
    bool is(const char* token) const;
    // The first character of the current token; NUL at the end.
    char lead() const { return m_toklen > 0 ? m_text[m_pos] : '\0'; }

    // Moves past the current token, white space, line continuations and comments to the next.
    void next();
    // Stands on the token that begins at position (a position where a token begins).
    void seek(std::size_t position);
    // A copy that reads the end of the text at position (after the current token's start).
    ExprLexer endingAt(std::size_t position) const;

    // The character classes of tokens: ASCII letters and digits only, whatever the locale.
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

private:
    bool inText(std::size_t position) const;
    // True when the two characters of pair stand at position, both within the text.
    bool startsWith(std::size_t position, const char* pair) const;
    void skipSpace();
    void skipSpaceAndComments();
    void classify();

    const char* m_text;
    std::size_t m_length;
    std::size_t m_pos = 0;
    std::size_t m_toklen = 0;
};
