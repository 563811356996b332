#include "platform/dbserver/served_forms.h"

#include "platform/dbserver/engine_forms.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_items.h"

#include <sqlite3.h>
#include <string>
#include <strings.h>

namespace platform::dbserver {

namespace {

constexpr FormClass S = FormClass::Statement;
constexpr FormClass C = FormClass::Clause;
constexpr FormClass O = FormClass::Operator;
constexpr FormClass V = FormClass::Conversion;
constexpr unsigned M = kMSSqlForm;
constexpr unsigned R = kOracleForm;
constexpr unsigned B = kBothForms;

constexpr ServedForm kForms[] = {
    // Statement forms.
    {S, "SELECT", B, "rows", "the rows its clauses choose, typed as its select list's operands",
     SQLITE_SELECT},
    {S, "INSERT ... VALUES", B, "rows written",
     "each value converted to its column's type as an assignment converts it", SQLITE_INSERT},
    {S, "INSERT ... SELECT", B, "rows written",
     "each selected value converted to its column's type as an assignment converts it", 0},
    {S, "UPDATE", B, "rows written",
     "each assignment converted to its column's type; a subquery of one value fails for several "
     "rows (512, ORA-01427)",
     SQLITE_UPDATE},
    {S, "DELETE", B, "rows deleted", "the rows its WHERE chooses", SQLITE_DELETE},
    {S, "CREATE TABLE", B, "a table", "columns of the server's types", SQLITE_CREATE_TABLE},
    {S, "DROP TABLE", B, "none", "the table, its indexes and triggers", SQLITE_DROP_TABLE},
    {S, "ALTER TABLE", B, "none",
     "ADD a column; MS SQL ALTER COLUMN and Oracle MODIFY convert every row as a write would",
     SQLITE_ALTER_TABLE},
    {S, "CREATE INDEX", B, "an index", "UNIQUE refuses a duplicate (2601, ORA-00001)",
     SQLITE_CREATE_INDEX},
    {S, "DROP INDEX", B, "none", "MS SQL table.index, Oracle index", SQLITE_DROP_INDEX},
    {S, "CREATE VIEW", B, "a view", "its columns typed as its query's", SQLITE_CREATE_VIEW},
    {S, "DROP VIEW", B, "none", "the view", SQLITE_DROP_VIEW},
    {S, "BEGIN TRANSACTION / COMMIT / ROLLBACK", M, "none",
     "a text of its own; transactions nest, ROLLBACK undoes every level", 0},
    {S, "COMMIT / ROLLBACK", R, "none", "a text of its own; taken without a transaction", 0},
    {S, "SET", M, "none",
     "ROWCOUNT and XACT_ABORT as the server, the harmless options as no-ops, every other refused",
     0},
    {S, "CALL procedure", R, "none", "its values by position", 0},
    {S, "CREATE SEQUENCE / DROP SEQUENCE", R, "none", "NEXTVAL and CURRVAL of the session", 0},
    // Clauses.
    {C, "WHERE", B, "rows", "a row is kept where the condition is true, not NULL", 0},
    {C, "GROUP BY", B, "rows", "one row per group; NULLs form one group", 0},
    {C, "HAVING", B, "rows", "a group is kept where the condition is true", 0},
    {C, "ORDER BY", B, "rows",
     "NULL first ascending (MS SQL), last (Oracle); texts by the collation", 0},
    {C, "DISTINCT", B, "rows", "equal rows once, texts equal as the collation compares", 0},
    {C, "INNER JOIN", B, "rows", "the pairs whose ON is true", 0},
    {C, "LEFT OUTER JOIN", B, "rows", "each left row, with NULLs where no right one matches", 0},
    {C, "(+) outer join", R, "rows", "a query whose FROM lists its tables by commas", 0},
    {C, "UNION", B, "rows", "distinct rows of both members", 0},
    {C, "UNION ALL", B, "rows", "every row of both members", 0},
    {C, "scalar subquery", B, "its one column's type", "fails for several rows (512, ORA-01427)",
     0},
    {C, "IN (subquery)", B, "boolean", "any row equal", 0},
    {C, "EXISTS (subquery)", B, "boolean", "any row", 0},
    {C, "derived table", B, "rows", "its columns typed as its query's", 0},
    {C, "TOP n", M, "rows", "the first n rows in the query's order", 0},
    {C, "ROWNUM", R, "number", "the row's number before ORDER BY", 0},
    {C, "CASE", B, "its results' type", "the first WHEN that is true; Oracle refuses mixed results",
     0},
    // Operators by their operands' families.
    {O, "number + - * / number", B, "number",
     "exact types reckoned exactly; MS SQL int / int divides as integers", 0},
    {O, "number % number", M, "number", "the remainder, of the dividend's sign", 0},
    {O, "text + text", M, "text", "concatenation; NULL with NULL", 0},
    {O, "text || text", R, "text", "concatenation; NULL as the empty text", 0},
    {O, "text + number", M, "number", "the text converts to a number (245 where it holds none)", 0},
    {O, "datetime + number", M, "datetime", "adds days", 0},
    {O, "DATE + number", R, "DATE", "adds days", 0},
    {O, "DATE - DATE", R, "number", "the days between", 0},
    {O, "= <> < > <= >= of one family", B, "boolean",
     "texts by the collation, trailing blanks ignored (MS SQL)", 0},
    {O, "= <> < > <= >= text and number", B, "boolean",
     "the text converts to a number (245, ORA-01722)", 0},
    {O, "= <> < > <= >= datetime and number", M, "boolean",
     "the number converts to a datetime, days since 1900-01-01", 0},
    {O, "LIKE", B, "boolean", "a text pattern; a number or datetime as the server's text", 0},
    {O, "IN (list)", B, "boolean", "as = with each value", 0},
    {O, "BETWEEN", B, "boolean", "as >= and <=", 0},
    {O, "IS NULL / IS NOT NULL", B, "boolean", "never NULL", 0},
    {O, "AND OR NOT", B, "boolean", "three-valued", 0},
    // Conversions by source and target families.
    {V, "text to number", B, "number",
     "CAST, CONVERT, TO_NUMBER; fails where no number (245, "
     "ORA-01722)",
     0},
    {V, "number to text", B, "text", "CAST, CONVERT, STR, TO_CHAR in the server's form", 0},
    {V, "text to datetime", B, "datetime",
     "CAST, CONVERT, TO_DATE; fails where no time (241, "
     "ORA-01861)",
     0},
    {V, "datetime to text", B, "text", "CONVERT with a style, TO_CHAR with a format", 0},
    {V, "text to money or bit", M, "money, bit", "fails where the text holds no number (235, 245)",
     0},
};

constexpr RefusedForm kRefused[] = {
    {"CREATE TRIGGER", B, "not served by this personality: CREATE TRIGGER"},
    {"a recursive common table", B, "not served by this personality: a recursive common table"},
    {"SAVEPOINT", B, "not served by this personality: SAVEPOINT"},
    {"a transaction statement beside others", B, "cannot handle"},
    {"PRAGMA", B, "not served by this personality: PRAGMA"},
    {"ATTACH / DETACH", B, "not served by this personality: ATTACH"},
    {"ANALYZE", B, "not served by this personality: ANALYZE"},
    {"CREATE VIRTUAL TABLE", B, "not served by this personality: CREATE VIRTUAL TABLE"},
    {"a function of no row", B, "not served by this personality: function <name>"},
    {"a function the translations call", B, "not served by this personality: function <name>"},
    {"==", B, "not served by this personality: =="},
    {"LIMIT", B, "not served by this personality: LIMIT"},
    {"<< >>", B, "not served by this personality: <<"},
    {"||", M, "102"},
    {"& | ~", R, "not served by this personality: &"},
    {"IS of no NULL", B, "not served by this personality: IS of no NULL"},
    {"IS DISTINCT FROM", B, "not served by this personality: IS DISTINCT FROM"},
    {"ISNULL / NOTNULL / NOT NULL of an operand", B, "not served by this personality: ISNULL"},
    {"TRUE / FALSE", B, "not served by this personality: TRUE / FALSE"},
    {"x'...'", B, "not served by this personality: x'...'"},
    {"0x...", R, "not served by this personality: 0x..."},
    {"_ROWID_ / OID", B, "not served by this personality: _ROWID_ / OID"},
    {"COLLATE", R, "not served by this personality: COLLATE"},
    {"NULLS FIRST / LAST", M, "not served by this personality: NULLS FIRST / LAST"},
    {"FILTER / OVER / WINDOW", B, "not served by this personality: OVER"},
    {"INSERT OR / UPDATE OR", B, "not served by this personality: INSERT OR"},
    {"REPLACE INTO", B, "not served by this personality: REPLACE INTO"},
    {"ON CONFLICT", B, "not served by this personality: ON CONFLICT"},
    {"RETURNING", B, "not served by this personality: RETURNING"},
    {"WITHOUT ROWID / STRICT", B, "not served by this personality: WITHOUT ROWID"},
    {"INDEXED BY / NOT INDEXED", B, "not served by this personality: INDEXED BY / NOT INDEXED"},
    {"VACUUM / REINDEX / EXPLAIN", B, "not served by this personality: VACUUM"},
    {"CAST to a type of the engine's own", B, "243, ORA-00902"},
    {"`name`", B, "not served by this personality: `"},
    {"IN ()", B, "not served by this personality: IN ()"},
    {"MATERIALIZED", B, "not served by this personality: MATERIALIZED"},
    {"a table function of the engine", B,
     "not served by this personality: a table function of the engine"},
    {"COALESCE of only NULLs", M, "4127"},
};

// The engine's functions that translations call under their own names.
constexpr std::string_view kTranslationFunctions[] = {
    "abs",   "coalesce", "count",  "group_concat", "ifnull", "julianday", "length", "like",
    "lower", "max",      "min",    "nullif",       "printf", "quote",     "rank",   "round",
    "spid",  "strftime", "substr", "sum",          "typeof", "upper",
};

bool StartsWith(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() &&
           strncasecmp(name.data(), prefix.data(), prefix.size()) == 0;
}

// The first item of the dotted name (a.b.c) that ends at item last.
size_t DottedNameStart(const StatementItems& items, size_t last) {
    size_t start = last;
    while (start >= 2 && items.At(start - 1).Is(".") && items.At(start - 2).IsName())
        start -= 2;
    return start;
}

// Whether the name at item i, followed by its parenthesised group, is a function call: not a
// table or view with its column list (INSERT INTO t (...), CREATE TABLE t (...), CREATE INDEX i
// ON t (...), REFERENCES t (...), a common table's name (...) AS (...)), not a procedure that
// CALL or EXEC names, and for LIKE, not the operator with its pattern in parentheses (the
// function takes two arguments).
bool IsFunctionCall(const StatementItems& items, size_t i) {
    const size_t close = items.Match(i + 1);
    if (close + 2 < items.size() && items.At(close + 1).Is("AS") && items.At(close + 2).Is("("))
        return false;
    const size_t start = DottedNameStart(items, i);
    if (start > 0) {
        const Token& before = items.At(start - 1);
        if (before.kind == TokenKind::Word &&
            IsOneOf(before.text, {"INTO", "TABLE", "VIEW", "REFERENCES", "WITH", "CALL", "EXEC",
                                  "EXECUTE", "PROCEDURE", "FUNCTION"}))
            return false;
        if (before.Is("ON") && start >= 2) {
            const size_t index_name = DottedNameStart(items, start - 2);
            if (index_name > 0 && items.At(index_name - 1).Is("INDEX"))
                return false;
        }
    }
    if (items.At(i).Is("LIKE"))
        return items.Split(i + 2, close).size() > 1;
    return true;
}

} // namespace

std::span<const ServedForm> ServedForms() {
    return kForms;
}

std::span<const RefusedForm> RefusedForms() {
    return kRefused;
}

bool IsOfDialect(unsigned dialects, NumberDialect dialect) {
    return (dialects & (dialect == NumberDialect::MSSql ? kMSSqlForm : kOracleForm)) != 0;
}

const ServedForm* StatementOfAction(NumberDialect dialect, int action) {
    for (const ServedForm& form : kForms) {
        if (action != 0 && form.action == action && IsOfDialect(form.dialects, dialect))
            return &form;
    }
    return nullptr;
}

void RefuseEngineForms(const StatementItems& items, NumberDialect dialect) {
    const auto refuse = [](std::string form) {
        throw ServerError(ErrorKind::NotSupported, "not served by this personality: " + form);
    };
    size_t first = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Token& token = items.At(i);
        if (token.Is(";")) {
            first = i + 1;
            continue;
        }
        const std::string_view form = EngineFormAt(items, i, first, dialect);
        // The server reads || as no operator at all.
        if (form == "||")
            throw ServerError(ErrorKind::Syntax, "Incorrect syntax near '|'.", 102);
        if (!form.empty())
            refuse(std::string(form));
        RefuseEngineCastType(items, i, dialect);
        if (token.IsName() && items.IsSymbol(i + 1, items.size(), "(")) {
            const std::string name = NameOf(token);
            if (IsEngineOnlyFunction(dialect, name) && IsFunctionCall(items, i))
                refuse("function " + name);
        }
    }
}

bool IsTranslationFunction(NumberDialect, std::string_view name) {
    // The module's own functions, and those the engine calls for itself (ALTER TABLE's).
    if (StartsWith(name, "vtl_") || StartsWith(name, "sqlite_"))
        return true;
    for (std::string_view function : kTranslationFunctions) {
        if (SameName(function, name))
            return true;
    }
    return false;
}

bool IsEngineOnlyFunction(NumberDialect dialect, std::string_view name) {
    return IsTranslationFunction(dialect, name) && !FunctionResultOf(dialect, name);
}

std::span<const std::string_view> TranslationFunctions() {
    return kTranslationFunctions;
}

} // namespace platform::dbserver
