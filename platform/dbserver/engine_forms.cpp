#include "platform/dbserver/engine_forms.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_items.h"

#include <string>

namespace platform::dbserver {

namespace {

bool IsWordAt(const StatementItems& items, size_t i, std::string_view word) {
    return items.IsWord(i, items.size(), word);
}

// The engine's own operators that neither server writes so; MS SQL writes & | ~ as its own
// bitwise operators, Oracle has none of them.
std::string_view EngineSymbol(const Token& token, NumberDialect dialect) {
    for (std::string_view symbol : {"==", "<<", ">>", "`"}) {
        if (token.text == symbol)
            return symbol;
    }
    if (dialect == NumberDialect::MSSql && token.text == "||")
        return "||";
    if (dialect == NumberDialect::Oracle) {
        for (std::string_view symbol : {"&", "|", "~"}) {
            if (token.text == symbol)
                return symbol;
        }
    }
    return {};
}

// IS followed by anything but [NOT] NULL: the engine's equality that takes NULL as a value.
std::string_view EngineIs(const StatementItems& items, size_t i) {
    const size_t operand = IsWordAt(items, i + 1, "NOT") ? i + 2 : i + 1;
    if (IsWordAt(items, operand, "NULL"))
        return {};
    if (IsWordAt(items, operand, "DISTINCT"))
        return "IS DISTINCT FROM";
    return "IS of no NULL";
}

// The engine's blob literal x'..' (the tokens x and a string with nothing between) and, for
// Oracle, its hexadecimal number 0x..; MS SQL writes 0x.. itself.
std::string_view EngineLiteral(const StatementItems& items, size_t i, NumberDialect dialect) {
    const Token& token = items.At(i);
    if (token.kind == TokenKind::Word && (token.text == "x" || token.text == "X") &&
        i + 1 < items.size() && items.At(i + 1).kind == TokenKind::String &&
        items.Lead(i + 1).empty())
        return "x'...'";
    if (dialect == NumberDialect::Oracle && token.kind == TokenKind::Number &&
        token.text.starts_with("0") &&
        ((token.text.size() > 1 && (token.text[1] == 'x' || token.text[1] == 'X')) ||
         (token.text.size() == 1 && i + 1 < items.size() && items.Lead(i + 1).empty() &&
          items.At(i + 1).kind == TokenKind::Word &&
          (items.At(i + 1).text[0] == 'x' || items.At(i + 1).text[0] == 'X'))))
        return "0x...";
    return {};
}

// The engine's words at item i, a word of the statement's text (not a name behind a dot).
std::string_view EngineWord(const StatementItems& items, size_t i, size_t first,
                            NumberDialect dialect) {
    const Token& token = items.At(i);
    const bool ms = dialect == NumberDialect::MSSql;
    const bool call = items.IsSymbol(i + 1, items.size(), "(");
    const bool defining = IsWordAt(items, first, "CREATE") || IsWordAt(items, first, "ALTER");
    // Statements of the engine's own.
    if (i == first) {
        for (std::string_view word : {"VACUUM", "REINDEX", "EXPLAIN"}) {
            if (token.Is(word))
                return word;
        }
        if (token.Is("REPLACE"))
            return "REPLACE INTO";
    }
    if ((token.Is("INSERT") || token.Is("UPDATE")) && IsWordAt(items, i + 1, "OR"))
        return token.Is("INSERT") ? "INSERT OR" : "UPDATE OR";
    if (token.Is("ON") && IsWordAt(items, i + 1, "CONFLICT"))
        return "ON CONFLICT";
    if (token.Is("WITHOUT") && IsWordAt(items, i + 1, "ROWID"))
        return "WITHOUT ROWID";
    if (token.Is("STRICT") && defining && items.IsSymbol(i - 1, i, ")"))
        return "STRICT";
    if (token.Is("INDEXED") && (IsWordAt(items, i + 1, "BY") || IsWordAt(items, i - 1, "NOT")))
        return "INDEXED BY / NOT INDEXED";
    // Clauses and operators.
    if (ms && token.Is("NULLS") &&
        (IsWordAt(items, i + 1, "FIRST") || IsWordAt(items, i + 1, "LAST")))
        return "NULLS FIRST / LAST";
    if (token.Is("IS"))
        return EngineIs(items, i);
    if (token.Is("NOT") && IsWordAt(items, i + 1, "NULL") && !IsWordAt(items, i - 1, "IS") &&
        !defining)
        return "NOT NULL of an operand";
    if (token.Is("IN") && call && items.Match(i + 1) == i + 2)
        return "IN ()";
    // After AS, where a name would be an alias.
    if (token.Is("MATERIALIZED") && (IsWordAt(items, i - 1, "AS") || IsWordAt(items, i - 1, "NOT")))
        return "MATERIALIZED";
    // The engine's table functions, which the database's check of functions does not see.
    if (call && ((token.text.size() > 7 && SameName(token.text.substr(0, 7), "pragma_")) ||
                 token.Is("json_each") || token.Is("json_tree")))
        return "a table function of the engine";
    if (token.Is("TRUE") || token.Is("FALSE"))
        return "TRUE / FALSE";
    // The engine's other names of a row's number. ROWID stays: Oracle has its own, and the
    // module's own statements read the engine's under MS SQL.
    if (!call && (token.Is("_ROWID_") || token.Is("OID")))
        return "_ROWID_ / OID";
    return {};
}

// The type names each server takes as a CAST's target (DOUBLE only as DOUBLE PRECISION).
bool IsServerTypeName(std::string_view name, NumberDialect dialect) {
    if (dialect == NumberDialect::MSSql)
        return IsOneOf(name, {"bigint",      "int",       "integer",    "smallint",
                              "tinyint",     "bit",       "decimal",    "dec",
                              "numeric",     "money",     "smallmoney", "float",
                              "real",        "double",    "datetime",   "smalldatetime",
                              "char",        "character", "varchar",    "nchar",
                              "nvarchar",    "national",  "text",       "ntext",
                              "binary",      "varbinary", "image",      "uniqueidentifier",
                              "sql_variant", "timestamp", "rowversion", "xml"});
    return IsOneOf(name, {"NUMBER",    "NUMERIC",  "DECIMAL",      "DEC",          "INTEGER",
                          "INT",       "SMALLINT", "FLOAT",        "REAL",         "DOUBLE",
                          "VARCHAR2",  "VARCHAR",  "NVARCHAR2",    "CHAR",         "NCHAR",
                          "CHARACTER", "DATE",     "TIMESTAMP",    "CLOB",         "NCLOB",
                          "BLOB",      "RAW",      "BINARY_FLOAT", "BINARY_DOUBLE"});
}

} // namespace

void RefuseEngineCastType(const StatementItems& items, size_t i, NumberDialect dialect) {
    if (!items.At(i).Is("CAST") || !items.IsSymbol(i + 1, items.size(), "("))
        return;
    const size_t close = items.Match(i + 1);
    size_t as = i + 2;
    while (as < close && !items.IsWord(as, close, "AS"))
        as = items.Skip(as);
    if (as + 1 >= close || !items.At(as + 1).IsName())
        return; // the translation answers a CAST without its type
    const std::string name = NameOf(items.At(as + 1));
    const bool served = IsServerTypeName(name, dialect) &&
                        (!SameName(name, "DOUBLE") || items.IsWord(as + 2, close, "PRECISION"));
    if (served)
        return;
    if (dialect == NumberDialect::MSSql)
        throw ServerError(ErrorKind::Syntax, "Type " + name + " is not a defined system type.",
                          243);
    throw ServerError(ErrorKind::Syntax, "ORA-00902: invalid datatype", 902);
}

std::string_view EngineFormAt(const StatementItems& items, size_t i, size_t first,
                              NumberDialect dialect) {
    const Token& token = items.At(i);
    if (token.kind == TokenKind::Symbol)
        return EngineSymbol(token, dialect);
    if (const std::string_view literal = EngineLiteral(items, i, dialect); !literal.empty())
        return literal;
    if (token.kind != TokenKind::Word ||
        (i > 0 && items.At(i - 1).Is(".") && !token.Is("_ROWID_") && !token.Is("OID")))
        return {};
    return EngineWord(items, i, first, dialect);
}

} // namespace platform::dbserver
