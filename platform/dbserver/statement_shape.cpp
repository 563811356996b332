#include "platform/dbserver/statement_shape.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_tokenizer.h"

#include <algorithm>
#include <string_view>

namespace platform::dbserver {

namespace {

using namespace std::string_view_literals;

// Digits an integer literal may have to be lifted: more may not fit a 64-bit integer, and SQLite
// reads such a literal as REAL.
constexpr size_t kMaxIntegerDigits = 18;
// Digits before the point of a whole decimal: every such number is exact in a double.
constexpr size_t kMaxWholeDigits = 15;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool AllZeros(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; });
}

// Words after which a literal may mean something other than its value (a column's position, a
// type's size), or that give the statement result columns.
bool ForbidsLifting(const Token& token) {
    for (const std::string_view word :
         {"ORDER"sv, "GROUP"sv, "CAST"sv, "RETURNING"sv, "WINDOW"sv, "OVER"sv}) {
        if (token.Is(word))
            return true;
    }
    return false;
}

// Symbols that begin SQLite parameters or quotes that the tokenizer does not know.
bool IsForeignSymbol(const Token& token) {
    return token.text == "`" || token.text == ":" || token.text == "$" || token.text == "::" ||
           token.text == "#";
}

bool IsStatementStart(const Token& token) {
    return token.Is("INSERT") || token.Is("UPDATE") || token.Is("DELETE") || token.Is("REPLACE") ||
           token.Is("SELECT");
}

// Words after the WHERE of a query that begin another query, whose result columns a lifted
// literal could rename.
bool BeginsQuery(const Token& token) {
    for (const std::string_view word :
         {"SELECT"sv, "VALUES"sv, "UNION"sv, "INTERSECT"sv, "EXCEPT"sv}) {
        if (token.Is(word))
            return true;
    }
    return false;
}

// Words that may stand before a parenthesis that groups values or conditions.
bool GroupsBehind(const Token& token) {
    for (const std::string_view word : {"IN"sv, "AND"sv, "OR"sv, "NOT"sv, "WHERE"sv}) {
        if (token.Is(word))
            return true;
    }
    return false;
}

bool Adjacent(const Token& before, const Token& after) {
    return before.text.data() + before.text.size() == after.text.data();
}

// The value SQLite reads from a number literal, when it is one that is lifted.
std::optional<SqlValue> NumberValue(std::string_view text) {
    if (AllDigits(text)) {
        if (text.size() > kMaxIntegerDigits)
            return std::nullopt;
        std::int64_t value = 0;
        for (const char c : text)
            value = value * 10 + (c - '0');
        return SqlValue::Int(value);
    }
    const size_t point = text.find('.');
    if (point == std::string_view::npos || point == 0 || point > kMaxWholeDigits ||
        !AllDigits(text.substr(0, point)) || !AllZeros(text.substr(point + 1)))
        return std::nullopt;
    std::int64_t whole = 0;
    for (const char c : text.substr(0, point))
        whole = whole * 10 + (c - '0');
    return SqlValue::Double(static_cast<double>(whole));
}

} // namespace

std::optional<StatementShape> LiftLiterals(std::string_view sql) {
    std::vector<Token> tokens;
    try {
        tokens = Tokenize(sql);
    } catch (const ServerError&) {
        return std::nullopt;
    }
    StatementShape shape;
    shape.sql.reserve(sql.size());
    bool started = false;
    bool ended = false; // a semicolon ended the statement: only blanks and semicolons may follow
    // A query's literals are lifted only from its outermost WHERE on (before it they may be result
    // columns, whose names are their texts); a write's everywhere.
    bool lifting = true;
    int depth = 0;
    const Token* previous = nullptr;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        const Token* before = previous;
        if (token.kind != TokenKind::Space)
            previous = &token;
        if (token.kind == TokenKind::Space) {
            shape.sql += token.text;
            continue;
        }
        if (ended && !token.Is(";"))
            return std::nullopt;
        if (!started) {
            if (!IsStatementStart(token))
                return std::nullopt;
            started = true;
            shape.reads = token.Is("SELECT");
            lifting = !shape.reads;
        }
        if (token.Is("(") && before && before->kind == TokenKind::Word && !GroupsBehind(*before))
            shape.calls = true;
        if (shape.reads) {
            if (lifting && BeginsQuery(token))
                return std::nullopt;
            if (token.Is("("))
                ++depth;
            else if (token.Is(")"))
                --depth;
            else if (depth == 0 && token.Is("WHERE"))
                lifting = true;
        }
        switch (token.kind) {
        case TokenKind::Comment:
        case TokenKind::Marker:
        case TokenKind::Variable:
        case TokenKind::SystemVariable:
        case TokenKind::NationalString:
        case TokenKind::BracketName:
            return std::nullopt;
        case TokenKind::Word:
            if (ForbidsLifting(token) || token.text.front() == '#')
                return std::nullopt;
            break;
        case TokenKind::Symbol:
            if (IsForeignSymbol(token))
                return std::nullopt;
            if (token.Is(";"))
                ended = true;
            break;
        case TokenKind::String:
            if (!lifting)
                break;
            // X'..' is a blob; a word glued to a text is nothing SQLite reads as a text.
            if (before && before->kind == TokenKind::Word && Adjacent(*before, token))
                return std::nullopt;
            shape.literals.push_back(SqlValue::Text(StringContent(token)));
            shape.sql += '?';
            continue;
        case TokenKind::Number:
            if (!lifting)
                break;
            // A number glued to a name or a point is no number SQLite reads.
            if ((before && Adjacent(*before, token) && (before->IsName() || before->Is("."))) ||
                (next && Adjacent(token, *next) &&
                 (next->kind != TokenKind::Space && next->kind != TokenKind::Symbol)) ||
                (next && Adjacent(token, *next) && next->Is("."))) {
                return std::nullopt;
            }
            if (std::optional<SqlValue> value = NumberValue(token.text)) {
                shape.literals.push_back(std::move(*value));
                shape.sql += '?';
                continue;
            }
            break;
        default:
            break;
        }
        shape.sql += token.text;
    }
    if (shape.literals.empty())
        return std::nullopt;
    return shape;
}

} // namespace platform::dbserver
