#include "platform/vtlzip/library/zip_words.h"

namespace vtlzip {

namespace {

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Behind the quoted piece that starts at i (the end when it is not closed).
std::size_t SkipQuoted(const std::string& text, std::size_t i) {
    const std::size_t close = text.find(text[i], i + 1);
    return close == std::string::npos ? text.size() : close + 1;
}

// Behind the ")" that balances the "(" at i; i + 1 when none does.
std::size_t SkipParenthesis(const std::string& text, std::size_t i) {
    int depth = 0;
    for (std::size_t p = i; p < text.size(); ++p) {
        if (text[p] == '(')
            ++depth;
        else if (text[p] == ')' && --depth == 0)
            return p + 1;
    }
    return i + 1;
}

} // namespace

std::string Unquoted(const std::string& text) {
    if (text.size() < 2 || !IsQuote(text.front()) || SkipQuoted(text, 0) != text.size() ||
        text.back() != text.front())
        return text;
    return text.substr(1, text.size() - 2);
}

std::vector<std::string> SplitWords(const char* text) {
    std::vector<std::string> words;
    if (text == nullptr)
        return words;
    const std::string line = text;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && IsWhite(line[i]))
            ++i;
        if (i >= line.size())
            return words;
        const std::size_t start = i;
        while (i < line.size() && !IsWhite(line[i])) {
            if (IsQuote(line[i]))
                i = SkipQuoted(line, i);
            else if (line[i] == '(')
                i = SkipParenthesis(line, i);
            else
                ++i;
        }
        words.push_back(Unquoted(line.substr(start, i - start)));
    }
}

} // namespace vtlzip
