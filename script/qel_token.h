#pragma once
// The token scanner of the system's texts over a text it does not own (which must outlive it and is
// never changed); QEL_VIEW_TOKEN skips SQL comments, QEL_SQ_TOKEN reads single-quoted strings.
// Copies are cheap and independent; one scanner belongs to one thread.

class QEL_TOKEN {
public:
    // Flag 1: a single-quoted string is one token; flag 2: names may continue with '-'.
    static constexpr unsigned kSingleQuotes = 1;
    static constexpr unsigned kHyphenNames = 2;

    // A scanner over the first length characters of text, standing on the first token.
    QEL_TOKEN(const char* text, unsigned length, unsigned flags);
    // An empty scanner (text "", all counters 0).
    explicit QEL_TOKEN(unsigned flags = 0);
    QEL_TOKEN(const QEL_TOKEN& other) = default;
    QEL_TOKEN& operator=(const QEL_TOKEN&) = delete;
    virtual ~QEL_TOKEN() = default;

    void reset(unsigned flags);
    // Starts over on text and reads the first token; null (an empty scanner) for a null text.
    const char* set(const char* text, unsigned length, unsigned flags);
    // Takes over the whole scanning state of other.
    void assign(const QEL_TOKEN& other);

    // The current token (and the text after it); an empty text, token length 0, past the end.
    const char* current();
    // Length of the current token; 0 past the end.
    unsigned length() const { return m_tokenLength; }
    // Line feeds passed so far.
    int line() const { return m_line; }

    // Steps over the current token, white space and comments to the next token; returns it.
    const char* next();
    void skipSpace();
    // Moves on by n characters, never beyond the length or over a NUL.
    void advance(unsigned n);
    // Skips the comments ("/* */" and "//" to the end of the line) and white space at the
    // position; returns the current pointer.
    virtual const char* skipComments();

    // When the current token is the single character open: stretches it over the balanced group
    // up to the matching close (counted over tokens, so brackets in strings and comments do not
    // count) and returns the group's start. Null, token unchanged, otherwise.
    const char* matchBrackets(char open, char close);
    // When other's current token starts inside this text at or after this token, stretches this
    // token to end where other's ends (not beyond the length); the current pointer, else null.
    const char* extendTo(const QEL_TOKEN& other);

protected:
    // The character at position i, NUL at or beyond the length.
    char at(unsigned i) const { return i < m_length ? m_text[i] : '\0'; }
    // Skips a comment that runs to the end of the line (the line feed stays).
    void skipLineComment();
    // Skips a comment from "/*" to "*/" (to the end of the text when it is not closed).
    void skipBlockComment();

    unsigned position() const { return m_position; }

private:
    const char* m_text;
    unsigned m_length;
    unsigned m_position;
    unsigned m_tokenLength;
    unsigned m_flags;
    int m_line;
};

// The scanner of SQL view texts: comments are "/* */" and "--" to the end of the line.
class QEL_VIEW_TOKEN : public QEL_TOKEN {
public:
    explicit QEL_VIEW_TOKEN(unsigned flags = 0);
    QEL_VIEW_TOKEN(const char* text, unsigned length, unsigned flags = 0);
    const char* skipComments() override;
};

// The scanner of texts whose strings are written in single quotes.
class QEL_SQ_TOKEN : public QEL_TOKEN {
public:
    QEL_SQ_TOKEN(const char* text, unsigned length);
};
