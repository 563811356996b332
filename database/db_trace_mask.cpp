// Password values of trace texts written as "***", found on the tokens of the statements.
#include "database/db_trace_mask.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace database {

namespace {

constexpr std::string_view kMasked = "***";
// Statements quoted inside literals are looked into this many levels deep.
constexpr int kMaxNesting = 4;

enum class Kind { kWord, kString, kPunct };

// A token of the text: [begin, end) with its kind. A word is a name, a number or a keyword,
// qualified names ("dbo.T.[C]") included; a string is a literal with its quotes.
struct Token {
    size_t begin;
    size_t end;
    Kind kind;
};

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsUpper(std::string_view text, std::string_view upper) {
    return text.size() == upper.size() && std::equal(text.begin(), text.end(), upper.begin(),
                                                     [](char a, char b) { return Upper(a) == b; });
}

bool ContainsPassword(std::string_view text) {
    constexpr std::string_view kWord = "PASSWORD";
    if (text.size() < kWord.size())
        return false;
    for (size_t at = 0; at + kWord.size() <= text.size(); ++at)
        if (EqualsUpper(text.substr(at, kWord.size()), kWord))
            return true;
    return false;
}

bool IsNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' ||
           c == '$' || c == '#' || c == '@' || u >= 0x80;
}

// Moves at past one part of a name: a bracketed or double-quoted name, or a run of name
// characters. False when there is none at at.
bool SkipNamePart(std::string_view text, size_t& at) {
    if (at >= text.size())
        return false;
    const char c = text[at];
    if (c == '[' || c == '"') {
        const size_t close = text.find(c == '[' ? ']' : '"', at + 1);
        at = close == std::string_view::npos ? text.size() : close + 1;
        return true;
    }
    const size_t start = at;
    while (at < text.size() && IsNameChar(text[at]))
        ++at;
    return at > start;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        const size_t start = at;
        if (static_cast<unsigned char>(c) <= ' ') {
            ++at;
            continue;
        }
        const bool national =
            (c == 'N' || c == 'n') && at + 1 < text.size() && text[at + 1] == '\'';
        if (c == '\'' || national) {
            at += national ? 2 : 1;
            while (at < text.size()) {
                if (text[at] == '\'' && at + 1 < text.size() && text[at + 1] == '\'')
                    at += 2;
                else if (text[at++] == '\'')
                    break;
            }
            tokens.push_back({start, at, Kind::kString});
        } else if (SkipNamePart(text, at)) {
            // Dotted parts continue the name.
            while (at + 1 < text.size() && text[at] == '.') {
                size_t next = at + 1;
                if (!SkipNamePart(text, next))
                    break;
                at = next;
            }
            tokens.push_back({start, at, Kind::kWord});
        } else {
            const std::string_view pair = text.substr(at, 2);
            at += pair == "<>" || pair == "!=" ? 2 : 1;
            tokens.push_back({start, at, Kind::kPunct});
        }
    }
    return tokens;
}

// One replacement of the text: [begin, end) becomes text.
struct Replacement {
    size_t begin;
    size_t end;
    std::string text;
};

class Masker {
public:
    Masker(std::string_view text, int nesting)
        : m_text(text), m_tokens(Tokenize(text)), m_nesting(nesting) {}

    std::string Run() {
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const Token& token = m_tokens[i];
            if (token.kind == Kind::kString)
                MaskInsideLiteral(token);
            else if (token.kind == Kind::kWord && Is(i, "INSERT"))
                MaskInsertValues(i);
            else if (token.kind == Kind::kWord && ContainsPassword(Text(token)) &&
                     (Is(i + 1, "=") || Is(i + 1, "<>") || Is(i + 1, "!=")))
                MaskValue(i + 2, false);
        }
        return Apply();
    }

private:
    std::string_view Text(const Token& token) const {
        return m_text.substr(token.begin, token.end - token.begin);
    }
    bool Is(size_t i, std::string_view upper) const {
        return i < m_tokens.size() && EqualsUpper(Text(m_tokens[i]), upper);
    }
    bool IsValueEnd(size_t i) const {
        static constexpr std::string_view kEnds[] = {"WHERE", "AND",   "OR",     "FROM",
                                                     "ORDER", "GROUP", "HAVING", "UNION",
                                                     "WHEN",  "THEN",  "ELSE",   "END"};
        if (m_tokens[i].kind == Kind::kWord)
            return std::any_of(std::begin(kEnds), std::end(kEnds),
                               [&](std::string_view end) { return Is(i, end); });
        return Is(i, ",") || Is(i, ";") || Is(i, ")");
    }

    // The value that begins at token first: up to the next end of its level. Returns the index
    // of the token after it. With listItem the value is an item of a parenthesised list, which
    // only "," and ")" end.
    size_t MaskValue(size_t first, bool listItem) {
        int depth = 0;
        size_t i = first;
        for (; i < m_tokens.size(); ++i) {
            if (depth == 0 && (listItem ? Is(i, ",") || Is(i, ")") : IsValueEnd(i)))
                break;
            if (Is(i, "("))
                ++depth;
            else if (Is(i, ")"))
                --depth;
        }
        if (i > first && !(i == first + 1 && Is(first, "NULL")))
            m_replacements.push_back(
                {m_tokens[first].begin, m_tokens[i - 1].end, std::string(kMasked)});
        return i;
    }

    // INSERT [INTO] name (columns) VALUES (values)[, (values)...]
    void MaskInsertValues(size_t insert) {
        size_t i = insert + 1;
        if (Is(i, "INTO"))
            ++i;
        if (i >= m_tokens.size() || m_tokens[i].kind != Kind::kWord || !Is(i + 1, "("))
            return;
        std::vector<bool> secret;
        for (i += 2; i < m_tokens.size() && !Is(i, ")"); ++i)
            if (!Is(i, ","))
                secret.push_back(ContainsPassword(Text(m_tokens[i])));
        if (!Is(i, ")") || !Is(i + 1, "VALUES") ||
            std::none_of(secret.begin(), secret.end(), [](bool b) { return b; }))
            return;
        i += 2;
        while (Is(i, "(")) {
            ++i;
            for (size_t column = 0; i < m_tokens.size() && !Is(i, ")"); ++column) {
                const size_t start = m_replacements.size();
                const size_t next = MaskValue(i, true);
                // Only the values of password columns stay masked.
                if (column >= secret.size() || !secret[column])
                    m_replacements.resize(start);
                i = Is(next, ",") ? next + 1 : next;
            }
            if (!Is(i, ")") || !Is(i + 1, ",") || !Is(i + 2, "("))
                return;
            i += 2;
        }
    }

    // A statement quoted inside the literal (its quotes doubled) is masked too.
    void MaskInsideLiteral(const Token& token) {
        const std::string_view literal = Text(token);
        if (m_nesting >= kMaxNesting || !ContainsPassword(literal))
            return;
        const size_t open = literal.find('\'');
        const bool closed = literal.size() >= open + 2 && literal.back() == '\'';
        const std::string_view inner =
            literal.substr(open + 1, literal.size() - open - 1 - (closed ? 1 : 0));
        std::string plain;
        for (size_t i = 0; i < inner.size(); ++i) {
            plain += inner[i];
            if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'')
                ++i;
        }
        const std::string masked = Masker(plain, m_nesting + 1).Run();
        if (masked == plain)
            return;
        std::string quoted(literal.substr(0, open + 1));
        for (const char c : masked) {
            quoted += c;
            if (c == '\'')
                quoted += '\'';
        }
        if (closed)
            quoted += '\'';
        m_replacements.push_back({token.begin, token.end, quoted});
    }

    // The text with the replacements, which never overlap except where a literal lies inside a
    // masked value: the value's replacement, recorded first, wins.
    std::string Apply() const {
        std::vector<Replacement> sorted = m_replacements;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Replacement& a, const Replacement& b) {
                             return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
                         });
        std::string result;
        size_t at = 0;
        for (const Replacement& r : sorted) {
            if (r.begin < at)
                continue;
            result.append(m_text.substr(at, r.begin - at));
            result += r.text;
            at = r.end;
        }
        result.append(m_text.substr(at));
        return result;
    }

    std::string_view m_text;
    std::vector<Token> m_tokens;
    int m_nesting;
    std::vector<Replacement> m_replacements;
};

} // namespace

bool IsPasswordColumn(std::string_view name) {
    return ContainsPassword(name);
}

std::string MaskPasswordValues(std::string_view text) {
    if (!ContainsPassword(text))
        return std::string(text);
    return Masker(text, 0).Run();
}

} // namespace database
