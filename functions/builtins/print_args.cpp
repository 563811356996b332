/*
 * Turns the report words into settings, and the settings into the one text for the client. The
 * text is first cut into tokens, which lose their quotes but remember a '=' that stood outside
 * them. Tokens not used up as the name of "keep" or "fixed" are then looked up in the keyword
 * table. A later mode or type word replaces an earlier one, while flags gather.
 */
#include "functions/builtins/print_args.h"

#include <cctype>
#include <cstddef>
#include <strings.h>
#include <vector>

namespace builtins {

namespace {

// The kind tells how value is used: as the new mode or type, or as a flag bit to set or clear. The
// types 1, 2 and 4 lie below the flag bits, so both fit into one number.
struct Keyword {
    const char* word;
    enum Kind { Mode, Type, Flag, ClearFlag, Keep, Fixed } kind;
    int value;
};

constexpr Keyword kKeywords[] = {
    {"report", Keyword::Mode, 0},      {"preview", Keyword::Mode, 1},
    {"layout", Keyword::Mode, 2},      {"userselect", Keyword::Mode, 3},
    {"export", Keyword::Mode, 4},      {"card", Keyword::Type, 1},
    {"list", Keyword::Type, 2},        {"label", Keyword::Type, 4},
    {"mark", Keyword::Flag, 0x100},    {"all", Keyword::ClearFlag, 0x100},
    {"keep", Keyword::Keep, 0x200},    {"noShow", Keyword::Flag, 0x400},
    {"silent", Keyword::Flag, 0x800},  {"qelPPR2", Keyword::Flag, 0x1000},
    {"fixed", Keyword::Fixed, 0x2000},
};

struct Token {
    std::string text;
    bool equals = false; // a '=' outside quotes
};

std::vector<Token> Tokens(const char* text) {
    std::vector<Token> tokens;
    const char* p = text != nullptr ? text : "";
    while (*p != '\0') {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        if (*p == '=') {
            tokens.push_back({"=", true});
            ++p;
            continue;
        }
        Token token;
        while (*p != '\0' && *p != '=' && !std::isspace(static_cast<unsigned char>(*p))) {
            if (*p == '"' || *p == '\'') {
                const char quote = *p++;
                // A quote may also open inside a word: a"b = c" is the single token ab = c. An
                // unclosed quote runs to the end of the text.
                while (*p != '\0' && *p != quote)
                    token.text += *p++;
                if (*p == quote)
                    ++p;
            } else {
                token.text += *p++;
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

const Keyword* KeywordOf(const Token& token) {
    if (token.equals)
        return nullptr;
    for (const Keyword& keyword : kKeywords)
        if (strcasecmp(keyword.word, token.text.c_str()) == 0)
            return &keyword;
    return nullptr;
}

// The name after a '=' that follows the keyword at i; i moves behind what was read.
std::string NameAfter(const std::vector<Token>& tokens, std::size_t& i) {
    // Without a '=' i stays where it is, and the following word is read as usual.
    if (i + 1 >= tokens.size() || !tokens[i + 1].equals)
        return {};
    ++i;
    if (i + 1 >= tokens.size() || tokens[i + 1].equals)
        return {};
    // The name is not looked up as a keyword: "keep=list" names "list" and leaves the type alone.
    return tokens[++i].text;
}

} // namespace

PrintArgs ParsePrintArgs(const char* text) {
    PrintArgs args;
    bool haveReport = false;
    const std::vector<Token> tokens = Tokens(text);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Keyword* keyword = KeywordOf(tokens[i]);
        if (keyword == nullptr) {
            // A flag of its own is needed because "" is a token too: as the first other word it
            // takes the place of the report name.
            if (!haveReport && !tokens[i].equals) {
                args.report = tokens[i].text;
                haveReport = true;
            }
            continue;
        }
        switch (keyword->kind) {
        case Keyword::Mode:
            args.mode = keyword->value;
            break;
        case Keyword::Type:
            args.type = keyword->value;
            break;
        case Keyword::Flag:
            args.flags |= keyword->value;
            break;
        case Keyword::ClearFlag:
            args.flags &= ~keyword->value;
            break;
        case Keyword::Keep:
            args.flags |= keyword->value;
            args.keepName = NameAfter(tokens, i);
            break;
        case Keyword::Fixed:
            args.flags |= keyword->value;
            args.fixedName = NameAfter(tokens, i);
            break;
        }
    }
    return args;
}

std::string PrintCommandArgument(const PrintArgs& args) {
    const bool keeps = args.mode == 1 || args.mode == 3 || args.mode == 4;
    // Type 2 with noShow gives 2 | 0x400 = 1026, so a preview of Bom becomes "Bom" 1026 1 "". Of
    // "fixed" only the flag is sent, not the name.
    return "\"" + args.report + "\" " + std::to_string(args.type | args.flags) + " " +
           std::to_string(args.mode) + " \"" + (keeps ? args.keepName : std::string()) + "\"";
}

} // namespace builtins
