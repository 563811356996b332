#include "platform/dbserver/mssql_translator.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_tokenizer.h"

#include <strings.h>
#include <vector>

namespace platform::dbserver {

namespace {

[[noreturn]] void Refuse(const std::string& construct) {
    throw ServerError(ErrorKind::NotSupported,
                      "The MS SQL statement translator cannot handle " + construct + ".");
}

bool SameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// Index of the next token that is neither space nor comment, or tokens.size().
size_t NextSignificant(const std::vector<Token>& tokens, size_t i) {
    ++i;
    while (i < tokens.size() &&
           (tokens[i].kind == TokenKind::Space || tokens[i].kind == TokenKind::Comment))
        ++i;
    return i;
}

// Index of the previous significant token, or tokens.size() when there is none.
size_t PreviousSignificant(const std::vector<Token>& tokens, size_t i) {
    while (i > 0) {
        --i;
        if (tokens[i].kind != TokenKind::Space && tokens[i].kind != TokenKind::Comment)
            return i;
    }
    return tokens.size();
}

bool IsStringToken(const std::vector<Token>& tokens, size_t i) {
    return i < tokens.size() &&
           (tokens[i].kind == TokenKind::String || tokens[i].kind == TokenKind::NationalString);
}

bool IsCallOf(const std::vector<Token>& tokens, size_t i, const char* name) {
    return i < tokens.size() && tokens[i].kind == TokenKind::Word && tokens[i].Is(name) &&
           NextSignificant(tokens, i) < tokens.size() && tokens[NextSignificant(tokens, i)].Is("(");
}

std::string QuotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// The parts of the dotted name that starts at token i (name . name . ...), as token indexes;
// an empty part (db..name) is recorded as tokens.size().
std::vector<size_t> NameChain(const std::vector<Token>& tokens, size_t i, size_t& last) {
    std::vector<size_t> parts{i};
    last = i;
    for (;;) {
        size_t dot = NextSignificant(tokens, last);
        if (dot >= tokens.size() || !tokens[dot].Is("."))
            return parts;
        size_t part = NextSignificant(tokens, dot);
        if (part < tokens.size() && tokens[part].Is(".")) {
            parts.push_back(tokens.size());
            last = dot;
            continue;
        }
        if (part >= tokens.size() || !tokens[part].IsName())
            return parts;
        parts.push_back(part);
        last = part;
    }
}

std::string ChainText(const std::vector<Token>& tokens, const std::vector<size_t>& parts) {
    std::string text;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            text += '.';
        if (parts[k] < tokens.size())
            text += NameOf(tokens[parts[k]]);
    }
    return text;
}

void RefuseUnsupportedWord(const std::vector<Token>& tokens, size_t i) {
    const Token& token = tokens[i];
    if (token.Is("TOP"))
        Refuse("TOP n");
    if (token.Is("EXEC") || token.Is("EXECUTE"))
        Refuse("EXEC (call procedures through a stored-procedure command)");
    if (IsCallOf(tokens, i, "OPTION"))
        Refuse("OPTION(...) query hints");
    if (IsCallOf(tokens, i, "ISNULL"))
        Refuse("ISNULL(...)");
}

} // namespace

std::string TranslateMSSqlStatement(std::string_view statement) {
    const std::vector<Token> tokens = Tokenize(statement);
    std::string out;
    out.reserve(statement.size() + 16);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        switch (token.kind) {
        case TokenKind::Comment:
            out += ' ';
            continue;
        case TokenKind::NationalString:
            out += token.text.substr(1);
            continue;
        case TokenKind::SystemVariable:
            if (strncasecmp(token.text.data(), "@@SPID", token.text.size()) == 0 &&
                token.text.size() == 6) {
                out += "spid()";
                continue;
            }
            Refuse(std::string(token.text));
        case TokenKind::Symbol:
            if (token.Is("+") && (IsStringToken(tokens, PreviousSignificant(tokens, i)) ||
                                  IsStringToken(tokens, NextSignificant(tokens, i)) ||
                                  IsCallOf(tokens, NextSignificant(tokens, i), "CHAR") ||
                                  IsCallOf(tokens, NextSignificant(tokens, i), "NCHAR")))
                Refuse("'+' on texts (string concatenation)");
            break;
        case TokenKind::Word:
        case TokenKind::QuotedName:
        case TokenKind::BracketName: {
            if (token.kind == TokenKind::Word)
                RefuseUnsupportedWord(tokens, i);
            const size_t before = PreviousSignificant(tokens, i);
            if (before < tokens.size() && tokens[before].Is(".")) {
                // A name behind something that is no name, as in "(...).x".
                out += token.kind == TokenKind::BracketName ? QuotedName(NameOf(token))
                                                            : std::string(token.text);
                continue;
            }
            size_t last = i;
            const std::vector<size_t> parts = NameChain(tokens, i, last);
            size_t first = 0;
            if (parts.size() > 1 && parts[0] < tokens.size() &&
                SameName(NameOf(tokens[parts[0]]), "dbo"))
                first = 1; // the owner of every object here
            for (size_t k = first; k < parts.size(); ++k) {
                if (parts[k] >= tokens.size() ||
                    (k > first && SameName(NameOf(tokens[parts[k]]), "dbo")))
                    Refuse("the name " + ChainText(tokens, parts) + " of another database");
            }
            for (size_t k = first; k < parts.size(); ++k) {
                if (k > first)
                    out += '.';
                const Token& part = tokens[parts[k]];
                out += part.kind == TokenKind::BracketName ? QuotedName(NameOf(part))
                                                           : std::string(part.text);
            }
            i = last;
            continue;
        }
        default:
            break;
        }
        out += token.text;
    }
    return out;
}

} // namespace platform::dbserver
