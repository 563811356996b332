/*
 * Handles one line of a text file at a time. ReadFindLine cuts the stream into pieces,
 * FindLineMatches tests a piece against the pattern, and FindLineValue builds the text to store
 * from the piece and a template. The functions share no state; the only thing carried from one
 * call to the next is the position in the caller's stream.
 */
#include "functions/shell/commands/find_lines.h"

#include "base/text_compare.h"
#include "base/text_scan.h"
#include "base/wildcard.h"
#include "script/format_letters.h"

#include <cstring>
#include <vector>

namespace {

// Word 0 and the words 1 to 9 that a template may refer to.
constexpr std::size_t kTemplateWords = 10;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The whole line and its words.
std::vector<std::string> TemplateWords(const std::string& line) {
    std::vector<std::string> words{line};
    std::string text = line;
    // The splitter advances a pointer into mutable text, so it works on a copy and word 0 keeps
    // the line as it came.
    char* cursor = text.data();
    while (words.size() < kTemplateWords) {
        const char* next = getnextVarg(&cursor);
        if (next == nullptr || *next == '\0')
            break;
        std::string word = next;
        // The word "ab" in quotes becomes ab, while a bare pair of quotes has only two characters
        // and stays as it is.
        if (word.size() >= 3 && word.front() == '"' && word.back() == '"')
            word = word.substr(1, word.size() - 2);
        words.push_back(std::move(word));
    }
    return words;
}

} // namespace

namespace shell {

bool ReadFindLine(std::FILE* stream, std::string& line) {
    line.clear();
    int c;
    // The length is tested before the read, so a full piece leaves the next character in the
    // stream for the next call.
    while (line.size() < kFindPieceLength && (c = std::getc(stream)) != EOF) {
        // CR LF becomes a single line feed. After any other character the CR is kept and that
        // character goes back into the stream.
        if (c == '\r') {
            const int next = std::getc(stream);
            if (next == '\n')
                c = next;
            else if (next != EOF)
                std::ungetc(next, stream);
        }
        line += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    // A blank line still holds its line feed, so an empty result means that nothing was left to
    // read.
    return !line.empty();
}

bool FindLineMatches(const char* line, const char* pattern, int mode) {
    const std::size_t length = std::strlen(pattern);
    // The wildcard bit is tested first, so mode 3 acts like mode 1.
    if (mode & 1)
        return wildmatch(line, static_cast<int>(std::strlen(line)), pattern) == 0;
    if (mode & 2)
        return pathnicmp(line, pattern, static_cast<int>(length)) == 0;
    return std::strncmp(line, pattern, length) == 0;
}

std::string FindLineValue(const char* line, const char* lineTemplate) {
    std::string trimmed = line;
    rtrim(trimmed.data(), trimmed.c_str());
    // The trimming moves the terminator inside the buffer; the string's own length has to follow
    // it, or word 0 would carry the old tail.
    trimmed.resize(std::strlen(trimmed.c_str()));
    if (empty(lineTemplate))
        return trimmed;
    const std::vector<std::string> words = TemplateWords(trimmed);
    const auto word = [&words](char digit) {
        const std::size_t n = static_cast<std::size_t>(digit - '0');
        return n < words.size() ? words[n] : std::string();
    };
    std::string value;
    for (const char* p = lineTemplate; *p != '\0';) {
        // Only one digit is read: for the line "a b" the template "$2-$1" gives "b-a", and "$12"
        // gives "a2".
        if (p[0] == '$' && IsDigit(p[1])) {
            value += word(p[1]);
            p += 2;
            continue;
        }
        // The tests run from left to right and stop at the terminator, so a template ending in "$"
        // or "$(" is not read past its end.
        if (p[0] == '$' && p[1] == '(' && IsDigit(p[2])) {
            if (p[3] == ')') {
                value += word(p[2]);
                p += 4;
                continue;
            }
            const char* close = p[3] == ':' ? std::strchr(p + 4, ')') : nullptr;
            if (close != nullptr) {
                std::string formatted = word(p[2]);
                fmt_apply(formatted, std::string(p + 4, close).c_str());
                value += formatted;
                p = close + 1;
                continue;
            }
        }
        value += *p++;
    }
    return value;
}

} // namespace shell
