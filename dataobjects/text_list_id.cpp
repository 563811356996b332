/*
 * Takes text-list ids apart without touching a folder or a database. ClassifyTextListId picks the
 * kind and hands back the remainder, which is the form that the splitters and the group test
 * expect. Those cut their input at a NUL and skip leading white space before they read it. Results
 * are copied strings, so nothing returned points into the caller's text.
 */
#include "dataobjects/text_list_id.h"

#include "script/qel_token.h"

#include <cstddef>

namespace {

struct Prefix {
    std::string_view text;
    TextListKind kind;
    bool separator; // must be followed by ":" or "." or end the id
};

// The texts must be upper case, because the comparison folds only the id's side.
constexpr Prefix kPrefixes[] = {
    {"DENYLOGIN", TextListKind::DenyLogin, true},
    {"FORCEOFFICE", TextListKind::ForceOffice, true},
    {"CHANGEPWD", TextListKind::ChangePwd, true},
    {"WEBROOTVIEWS:", TextListKind::WebRootViews, false},
    {"WEBROOTVIEW:", TextListKind::WebRootViews, false},
    {"DTY", TextListKind::DocTypes, true},
    {"SEL", TextListKind::Substituted, true},
    {"DB", TextListKind::Database, true},
    {"CFG", TextListKind::Configuration, true},
};

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text up to an embedded NUL.
std::string_view UpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string_view SkipWhiteSpace(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsWhiteSpace(text[start]))
        ++start;
    return text.substr(start);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Upper(text[i]) != prefix[i])
            return false;
    }
    return true;
}

bool IsToken(QEL_TOKEN& tokens, char c) {
    return tokens.length() == 1 && *tokens.current() == c;
}

} // namespace

TextListIdKind ClassifyTextListId(std::string_view id) {
    const std::string_view text = UpToNul(id);
    for (const Prefix& prefix : kPrefixes) {
        if (!StartsWithIgnoringCase(text, prefix.text))
            continue;
        std::string_view rest = text.substr(prefix.text.size());
        if (prefix.separator && !rest.empty()) {
            // A longer word that merely starts like a prefix is not of that kind: "DBX:a" leaves
            // "X:a" after "DB", so the search goes on and ends at SelectionFile, while "db:a"
            // gives Database with "a".
            if (rest[0] != ':' && rest[0] != '.')
                continue;
            rest.remove_prefix(1);
        }
        return {prefix.kind, std::string(rest)};
    }
    return {TextListKind::SelectionFile, std::string(text)};
}

bool IsGroupTextList(std::string_view rest) {
    return StartsWithIgnoringCase(SkipWhiteSpace(UpToNul(rest)), "GR");
}

std::optional<TextListIdParts> SplitTextListIdParts(std::string_view rest) {
    // The tokenizer works on this local copy, which c_str() ends with a NUL; the parts are copied
    // out of it before it goes.
    const std::string text(SkipWhiteSpace(UpToNul(rest)));
    const char* const begin = text.c_str();
    QEL_TOKEN tokens(begin, static_cast<unsigned>(text.size()),
                     QEL_TOKEN::kSingleQuotes | QEL_TOKEN::kHyphenNames);
    if (tokens.length() == 0 || IsToken(tokens, ','))
        return std::nullopt;
    TextListIdParts parts;
    parts.first.assign(tokens.current(), tokens.length());
    tokens.next();
    if (!IsToken(tokens, ','))
        return std::nullopt;
    tokens.next();
    // The element runs from its first token to the end of its last one, before the next ","
    // outside parentheses; a group is skipped whole.
    const char* const start = tokens.current();
    const char* end = start;
    // For "F,Sub(a,b),X" the group moves end past the ")", so the second part is "Sub(a,b)" and
    // not "Sub(a".
    while (tokens.length() > 0 && !IsToken(tokens, ',')) {
        if (IsToken(tokens, '(') && tokens.matchBrackets('(', ')') == nullptr)
            return std::nullopt;
        end = tokens.current() + tokens.length();
        tokens.next();
    }
    if (end == start)
        return std::nullopt;
    parts.second.assign(start, static_cast<std::size_t>(end - start));
    // A token left over is the "," that stopped the loop; the text behind it is taken verbatim,
    // further commas included.
    if (tokens.length() > 0)
        parts.rest.assign(tokens.current() + 1);
    return parts;
}

std::optional<DocTypeItem> SplitDocTypeItem(std::string_view rest) {
    const std::string text(SkipWhiteSpace(UpToNul(rest)));
    QEL_TOKEN tokens(text.c_str(), static_cast<unsigned>(text.size()), QEL_TOKEN::kHyphenNames);
    if (tokens.length() == 0 || IsToken(tokens, '='))
        return std::nullopt;
    DocTypeItem item;
    item.name.assign(tokens.current(), tokens.length());
    tokens.next();
    if (IsToken(tokens, '=')) {
        // The value starts at the token after "=" and runs to the end of the text: "A-1=b c" gives
        // "A-1" and "b c".
        tokens.next();
        if (tokens.length() > 0)
            item.value.assign(tokens.current());
    }
    return item;
}
