/*
 * Holds the tables of what each dialect serves and refuses, and the checks that go with them.
 * Lookups scan kForms by a statement's action, by a keyword, or by an operator or conversion with
 * the families of its operands, and return the first row that fits, so the order of rows counts.
 * For a pair that has no row, OperatorRefusal and ConversionRefusal build the error in the
 * dialect's own wording and return it. RefuseEngineForms and RefuseFormsOfOtherVersions walk a
 * statement's items instead and throw at the first form they refuse. The tables are constants, so
 * no call leaves state behind for the next.
 */
#include "platform/dbserver/served_forms.h"

#include "platform/dbserver/clause_words.h"
#include "platform/dbserver/condition_forms.h"
#include "platform/dbserver/engine_forms.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_items.h"

#include <sqlite3.h>
#include <string>
#include <strings.h>

namespace platform::dbserver {

namespace {

// One-letter names keep the rows of kForms short. The dialect and family names are bit masks: a
// row joins several with |, as in X | N, and a lookup tests them with &. A family of 0 stands for
// no operand.
constexpr FormClass S = FormClass::Statement;
constexpr FormClass C = FormClass::Clause;
constexpr FormClass O = FormClass::Operator;
constexpr FormClass V = FormClass::Conversion;
constexpr unsigned M = kMSSqlForm;
constexpr unsigned R = kOracleForm;
constexpr unsigned B = kBothForms;
constexpr unsigned N = kNumberFamily;
constexpr unsigned X = kTextFamily;
constexpr unsigned T = kTimeFamily;
constexpr unsigned Y = kBinaryFamily;
// Blank-separated, as HasWord reads it. The comparison rows of kForms and the DATE check in
// OperatorRefusal share this list, so a sign added here changes both the forms served and the
// refusals.
constexpr std::string_view kComparisons = "= <> != < > <= >=";

// A row gives, in order, its class, its name, its dialects, its result, its rule, the authorizer
// action, the operators or converting calls, the left and right families, whether the operands may
// be swapped, the first version that serves it, and its keywords. Trailing fields may be left out.
// A row with an empty operator list is not found by OperatorRow or ConversionRow: IN and BETWEEN
// have class Operator but are reached by their keywords through IsServedWord.
constexpr ServedForm kForms[] = {
    // Statement forms.
    {S, "SELECT", B, "rows", "the rows its clauses choose, typed as its select list's operands",
     SQLITE_SELECT, "", 0, 0, false, 0, "SELECT FROM AS ALL"},
    {S, "INSERT ... VALUES", B, "rows written",
     "each value converted to its column's type as an assignment converts it", SQLITE_INSERT, "", 0,
     0, false, 0, "INSERT INTO VALUES"},
    {S, "INSERT ... VALUES of several rows", M, "rows written",
     "each row as INSERT ... VALUES writes it; from SQL Server 2008", 0, "", 0, 0, false, 10},
    {S, "INSERT ... SELECT", B, "rows written",
     "each selected value converted to its column's type as an assignment converts it", 0, "", 0, 0,
     false, 0, "INSERT INTO SELECT"},
    {S, "UPDATE", B, "rows written",
     "each assignment converted to its column's type; a subquery of one value fails for several "
     "rows (512, ORA-01427)",
     SQLITE_UPDATE, "", 0, 0, false, 0, "UPDATE SET"},
    {S, "DELETE", B, "rows deleted", "the rows its WHERE chooses", SQLITE_DELETE, "", 0, 0, false,
     0, "DELETE FROM"},
    {S, "CREATE TABLE", B, "a table", "columns of the server's types", SQLITE_CREATE_TABLE, "", 0,
     0, false, 0, "CREATE TABLE"},
    {S, "DROP TABLE", B, "none", "the table, its indexes and triggers", SQLITE_DROP_TABLE, "", 0, 0,
     false, 0, "DROP TABLE"},
    {S, "ALTER TABLE", B, "none",
     "ADD a column; MS SQL ALTER COLUMN and Oracle MODIFY convert every row as a write would",
     SQLITE_ALTER_TABLE, "", 0, 0, false, 0, "ALTER TABLE ADD COLUMN"},
    {S, "CREATE INDEX", B, "an index", "UNIQUE refuses a duplicate (2601, ORA-00001)",
     SQLITE_CREATE_INDEX, "", 0, 0, false, 0, "CREATE UNIQUE INDEX ON ASC DESC"},
    {S, "DROP INDEX", B, "none", "MS SQL table.index, Oracle index", SQLITE_DROP_INDEX, "", 0, 0,
     false, 0, "DROP INDEX"},
    {S, "CREATE VIEW", B, "a view", "its columns typed as its query's", SQLITE_CREATE_VIEW, "", 0,
     0, false, 0, "CREATE VIEW AS"},
    {S, "DROP VIEW", B, "none", "the view", SQLITE_DROP_VIEW, "", 0, 0, false, 0, "DROP VIEW"},
    {S, "BEGIN TRANSACTION / COMMIT / ROLLBACK", M, "none",
     "a text of its own; transactions nest, ROLLBACK undoes every level", 0, "", 0, 0, false, 0,
     "BEGIN TRANSACTION COMMIT ROLLBACK"},
    {S, "COMMIT / ROLLBACK", R, "none", "a text of its own; taken without a transaction", 0, "", 0,
     0, false, 0, "COMMIT ROLLBACK"},
    {S, "SET", M, "none",
     "ROWCOUNT, XACT_ABORT and DATEFORMAT as the server, the harmless options as no-ops, every "
     "other refused",
     0, "", 0, 0, false, 0, "SET ON"},
    {S, "CALL procedure", R, "none", "its values by position", 0},
    {S, "CREATE SEQUENCE / DROP SEQUENCE", R, "none", "NEXTVAL and CURRVAL of the session", 0, "",
     0, 0, false, 0, "CREATE DROP"},
    // Clauses.
    {C, "WHERE", B, "rows", "a row is kept where the condition is true, not NULL", 0, "", 0, 0,
     false, 0, "WHERE"},
    {C, "GROUP BY", B, "rows", "one row per group; NULLs form one group", 0, "", 0, 0, false, 0,
     "GROUP BY"},
    {C, "HAVING", B, "rows", "a group is kept where the condition is true", 0, "", 0, 0, false, 0,
     "HAVING"},
    {C, "ORDER BY", B, "rows",
     "NULL first ascending (MS SQL), last (Oracle); texts by the collation", 0, "", 0, 0, false, 0,
     "ORDER BY ASC DESC"},
    {C, "DISTINCT", B, "rows", "equal rows once, texts equal as the collation compares", 0, "", 0,
     0, false, 0, "DISTINCT"},
    {C, "INNER JOIN", B, "rows", "the pairs whose ON is true", 0, "", 0, 0, false, 0,
     "INNER JOIN ON"},
    {C, "LEFT OUTER JOIN", B, "rows", "each left row, with NULLs where no right one matches", 0, "",
     0, 0, false, 0, "LEFT OUTER JOIN ON"},
    {C, "(+) outer join", R, "rows", "a query whose FROM lists its tables by commas", 0},
    {C, "UNION", B, "rows", "distinct rows of both members", 0, "", 0, 0, false, 0, "UNION"},
    {C, "UNION ALL", B, "rows", "every row of both members", 0, "", 0, 0, false, 0, "UNION ALL"},
    {C, "scalar subquery", B, "its one column's type", "fails for several rows (512, ORA-01427)", 0,
     "", 0, 0, false, 0, "SELECT"},
    {C, "IN (subquery)", B, "boolean", "any row equal", 0, "", 0, 0, false, 0, "IN SELECT"},
    {C, "EXISTS (subquery)", B, "boolean", "any row", 0, "", 0, 0, false, 0, "EXISTS SELECT"},
    {C, "derived table", B, "rows", "its columns typed as its query's", 0, "", 0, 0, false, 0,
     "FROM AS"},
    {C, "TOP n", M, "rows",
     "the first n rows in the query's order; WITH TIES the rows tied with the last", 0, "", 0, 0,
     false, 0, "WITH TIES"},
    {C, "ROWNUM", R, "number", "the row's number before ORDER BY", 0},
    {C, "CASE", B, "its results' type", "the first WHEN that is true; Oracle refuses mixed results",
     0, "", 0, 0, false, 0, "CASE WHEN THEN ELSE END"},
    {C, "RIGHT / FULL OUTER JOIN, CROSS JOIN", B, "rows",
     "each right row (and each left one) with NULLs where none matches; every pair", 0, "", 0, 0,
     false, 0, "RIGHT FULL OUTER CROSS JOIN ON"},
    {C, "EXCEPT / INTERSECT", M, "rows", "distinct rows of the first member not in / in the second",
     0, "", 0, 0, false, 0, "EXCEPT INTERSECT"},
    {C, "MINUS / INTERSECT", R, "rows", "distinct rows of the first member not in / in the second",
     0, "", 0, 0, false, 0, "INTERSECT"},
    {C, "common table", B, "rows", "WITH name AS (query), typed as its query's; not recursive", 0,
     "", 0, 0, false, 0, "WITH AS"},
    {C, "constraints", B, "none",
     "PRIMARY KEY and UNIQUE refuse a duplicate (2627, ORA-00001), NOT NULL a NULL (515, "
     "ORA-01400), DEFAULT fills an omitted column, CHECK and FOREIGN KEY REFERENCES as declared",
     0, "", 0, 0, false, 0,
     "CONSTRAINT PRIMARY KEY UNIQUE NOT NULL DEFAULT CHECK FOREIGN REFERENCES"},
    {C, "NULLS FIRST / LAST", R, "rows", "NULLs before or after the other values", 0, "", 0, 0,
     false, 0, "NULLS FIRST LAST"},
    {C, "CURRENT_TIMESTAMP", M, "datetime", "the time of the statement, as GETDATE()", 0, "", 0, 0,
     false, 0, "CURRENT_TIMESTAMP"},
    {C, "COLLATE of a column", M, "text", "the column's texts compared by the collation", 0, "", 0,
     0, false, 0, "COLLATE"},
    {C, "CREATE OR REPLACE VIEW", R, "a view", "the view made anew", 0, "", 0, 0, false, 0,
     "OR REPLACE"},
    {C, "ALTER TABLE ... RENAME", R, "none", "RENAME TO a table's new name, RENAME COLUMN a TO b",
     0, "", 0, 0, false, 0, "RENAME COLUMN TO"},
    {C, "name = value in a select list", M, "its value's type",
     "the column named, as value AS name", 0},
    // Operators by their operands' families (the left operand's, the right's; a sign has none on
    // its left). NULL takes the other operand's family and needs no row.
    {O, "number + - * / number", B, "number",
     "exact types reckoned exactly; MS SQL int / int divides as integers", 0, "+ - * /", N, N,
     false},
    {O, "number % number", M, "number", "the remainder, of the dividend's sign", 0, "%", N, N,
     false},
    {O, "- number", B, "number", "the number negated", 0, "-", 0, N, false},
    {O, "integer & | integer", M, "number", "bit by bit; an operand of no integer type fails (402)",
     0, "& |", N, N, false},
    {O, "text + text", M, "text", "concatenation; NULL with NULL", 0, "+", X, X, false},
    {O, "text || text", R, "text", "concatenation; NULL as the empty text", 0, "||", X, X, false},
    {O, "number || text or number", R, "text",
     "concatenation of the number as TO_CHAR writes it; NULL as the empty text", 0, "||", N, X | N,
     true},
    {O, "text + - * / % number", M, "number",
     "the text converts to the number's type (245 where it holds none)", 0, "+ - * / %", X, N,
     true},
    {O, "text + - * / text or number", R, "number",
     "each text converts to a number (ORA-01722 where it holds none)", 0, "+ - * /", X, X | N,
     true},
    {O, "datetime + - number", M, "datetime", "adds or subtracts days", 0, "+ -", T, N, false},
    {O, "number + datetime", M, "datetime", "adds days", 0, "+", N, T, false},
    {O, "datetime + - datetime or text", M, "datetime",
     "a text converts to a datetime (241 where it holds none); adds or subtracts its days since "
     "1900-01-01",
     0, "+ -", T, T | X, true},
    {O, "DATE + number", R, "DATE", "adds days", 0, "+", T, N, true},
    {O, "DATE - number", R, "DATE", "subtracts days", 0, "-", T, N, false},
    {O, "DATE - DATE", R, "number", "the days between", 0, "-", T, T, false},
    {O, "= <> < > <= >= of one family", B, "boolean",
     "texts by the collation, trailing blanks ignored (MS SQL)", 0, kComparisons, N | X | T | Y,
     N | X | T | Y, false},
    {O, "= <> < > <= >= text and number", B, "boolean",
     "the text converts to a number (245, ORA-01722)", 0, kComparisons, X, N, true},
    {O, "= <> < > <= >= datetime and text", B, "boolean",
     "the text converts to a time (241, ORA-01861)", 0, kComparisons, T, X, true},
    {O, "= <> < > <= >= datetime and number", M, "boolean",
     "the number converts to a datetime, days since 1900-01-01", 0, kComparisons, T, N, true},
    {O, "LIKE", B, "boolean", "a text pattern; a number as the server's text", 0, "LIKE", X | N, X,
     false, 0, "LIKE ESCAPE"},
    {O, "datetime LIKE text", M, "boolean", "the datetime as its text in the style 0", 0, "LIKE", T,
     X, false},
    {O, "IN (list)", B, "boolean", "as = with each value", 0, "", 0, 0, false, 0, "IN"},
    {O, "BETWEEN", B, "boolean", "as >= and <=", 0, "", 0, 0, false, 0, "BETWEEN AND"},
    {O, "IS NULL / IS NOT NULL", B, "boolean", "never NULL", 0, "", 0, 0, false, 0, "IS NOT NULL"},
    {O, "AND OR NOT", B, "boolean", "three-valued", 0, "", 0, 0, false, 0, "AND OR NOT"},
    {O, "= <> < > <= >= binary and number", M, "boolean",
     "the binary converts to the number's integer type (its rightmost bytes)", 0, kComparisons, Y,
     N, true},
    {O, "integer ^ integer", M, "number",
     "exclusive or, bit by bit; an operand of no integer type fails (402)", 0, "^", N, N, false},
    {O, "number - datetime", M, "datetime",
     "the number converts to a datetime, days since 1900-01-01; subtracts the datetime's days", 0,
     "-", N, T, false},
    {O, "DATE || text, number or DATE", R, "text",
     "the DATE as its text in the session's date format, DD-MON-RR; NULL as the empty text", 0,
     "||", T, X | N | T, true},
    {O, "DATE LIKE text", R, "boolean", "the DATE as its text in the session's date format", 0,
     "LIKE", T, X, false},
    {O, "DATE + text", R, "DATE", "the text converts to days (ORA-01722 where it holds no number)",
     0, "+", T, X, true},
    {O, "DATE - text", R, "DATE", "the text converts to days (ORA-01722 where it holds no number)",
     0, "-", T, X, false},
    {O, "- text", R, "number", "the text converts to a number (ORA-01722 where it holds none)", 0,
     "-", 0, X, false},
    // Conversions by source and target families: the calls that convert (a write converts as
    // CAST does).
    {V, "text to number", B, "number",
     "CAST, CONVERT, TO_NUMBER; fails where no number (245, ORA-01722)", 0,
     "CAST CONVERT TO_NUMBER write", X, N, false},
    {V, "number to text", B, "text", "CAST, CONVERT, STR, TO_CHAR in the server's form", 0,
     "CAST CONVERT TO_CHAR write", N, X, false},
    {V, "text to datetime", B, "datetime",
     "CAST, CONVERT, TO_DATE; fails where no time (241, "
     "ORA-01861)",
     0, "CAST CONVERT TO_DATE write", X, T, false},
    {V, "datetime to text", M, "text", "CAST and a write in the style 0, CONVERT with a style", 0,
     "CAST CONVERT write", T, X, false},
    {V, "DATE to text", R, "text", "TO_CHAR with a format", 0, "TO_CHAR", T, X, false},
    {V, "number to datetime", M, "datetime", "days since 1900-01-01", 0, "CAST CONVERT write", N, T,
     false},
    {V, "within one family", B, "the target type",
     "a number to the target's scale, a text to its length", 0,
     "CAST CONVERT TO_NUMBER TO_CHAR TO_DATE write", N | X | T | Y, N | X | T | Y, false},
    {V, "binary to text", M, "text", "the bytes as characters", 0, "CAST CONVERT write", Y, X,
     false},
    {V, "text to money or bit", M, "money, bit", "fails where the text holds no number (235, 245)",
     0, "CAST CONVERT write", X, N, false},
    {V, "datetime to float, real or an integer type", M, "number",
     "days since 1900-01-01, the time their fraction; to an integer type rounded to the nearest "
     "day",
     0, "CAST CONVERT", T, N, false},
    {V, "DATE to text in the session's format", R, "text",
     "CAST and a write in the session's date format, DD-MON-RR, as TO_CHAR without a format", 0,
     "CAST write", T, X, false},
    {V, "DATE to number by TO_NUMBER", R, "number",
     "the DATE's text in the session's date format, which holds no number (ORA-01722)", 0,
     "TO_NUMBER", T, N, false},
    {V, "number to DATE by TO_DATE", R, "DATE", "the number's text as TO_CHAR writes it", 0,
     "TO_DATE", N, T, false},
};

// Each row pairs a refused form with its dialects and the error, or a piece of its text, that
// answers it. The checks below throw from their own code and do not read this table, so a row
// added here refuses nothing by itself, and a changed message has to be changed in both places.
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
    {"COLLATE", B, "not served by this personality: COLLATE"},
    {"<< >>", B, "not served by this personality: <<"},
    {"||", M, "102"},
    {"& | ~", R, "ORA-00911"},
    {"IS of no NULL", B, "not served by this personality: IS of no NULL"},
    {"IS DISTINCT FROM", B, "not served by this personality: IS DISTINCT FROM"},
    {"ISNULL / NOTNULL / NOT NULL of an operand", B, "not served by this personality: ISNULL"},
    {"TRUE / FALSE", B, "not served by this personality: TRUE / FALSE"},
    {"x'...'", B, "not served by this personality: x'...'"},
    {"0x...", R, "not served by this personality: 0x..."},
    {"_ROWID_ / OID", B, "not served by this personality: _ROWID_ / OID"},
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
    {"MAX / MIN of several arguments", B, "174, ORA-00909"},
    {"a keyword of the engine's that no row names", B,
     "156 where MS SQL reserves it, else not served by this personality: <WORD>"},
    {"a served keyword where no row serves it", B,
     "156, 343, ORA-00933, ORA-00901, else not served by this personality: <form>"},
    {"a value as a condition", B, "4145, ORA-00920"},
    {"a predicate as a value", B,
     "102 (156 near a keyword), ORA-00923, ORA-00907, ORA-00933, ORA-00917, ORA-00905; under MS "
     "SQL a 'text' = value in a select list: not served by this personality"},
    {"COALESCE of only NULLs", M, "4127"},
    {"INSERT ... VALUES of several rows", B, "102 before version 10, ORA-00933"},
    {"an operator of no row for its operands' families", B,
     "the server's error (8117, 402, ORA-00932, ORA-00975, ORA-00911), else not served by this "
     "personality: <operator> of <family> and <family>"},
    {"a conversion of no row", B,
     "the server's error (257, ORA-00932), else not served by this personality: <call> of "
     "<family> to <family>"},
};

// Must stay the same text as the name of that row in kForms: RefuseFormsOfOtherVersions finds the
// row by comparing the two. If they differed, no row would match and the several-row form would be
// refused under every version.
constexpr std::string_view kSeveralValueRows = "INSERT ... VALUES of several rows";

// The engine's functions that translations call under their own names.
constexpr std::string_view kTranslationFunctions[] = {
    "abs",   "coalesce", "count",  "group_concat", "ifnull", "julianday", "length", "like",
    "lower", "max",      "min",    "nullif",       "printf", "quote",     "rank",   "round",
    "spid",  "strftime", "substr", "sum",          "typeof", "upper",
};

// Whether the blank-separated words hold the word (case ignored).
bool HasWord(std::string_view words, std::string_view word) {
    // Cuts one word off the front in each pass and compares it whole, so "<" does not match "<="
    // and "OR" does not match "ORDER". For "ORDER BY ASC" and "by", the first pass drops ORDER and
    // the second finds BY. An empty list holds no word, not even an empty one.
    while (!words.empty()) {
        const size_t blank = words.find(' ');
        // With no blank left, find gives npos, and substr(0, npos) is the whole remaining text, so
        // the last word needs no case of its own.
        if (SameName(words.substr(0, blank), word))
            return true;
        // The test for npos ends the loop: npos + 1 wraps to 0, and substr(0) would give the same
        // last word again without end.
        words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
    }
    return false;
}

// Whether the row's families take the operands of the families left and right in that order.
bool TakesInOrder(const ServedForm& row, unsigned left, unsigned right) {
    // A sign such as the - in -5 comes with left 0 and must meet a row whose left is 0 as well.
    // This keeps "- number" from serving 7 - 5, and "number + - * / number" from serving a lone
    // -5, although both rows list "-".
    if (row.left == 0 || left == 0)
        return row.left == left && (row.right & right) != 0;
    // Where a row names the same families on both sides, the operands must also be of one family.
    // The row "= <> < > <= >= of one family" has N | X | T | Y twice: number with number fits it,
    // but text with number does not and goes on to the row for a text and a number, which has its
    // own rule. Rows with differing sides, such as X and X | N, take every pairing of their bits.
    return (row.left & left) != 0 && (row.right & right) != 0 &&
           (row.left != row.right || left == right);
}

// Tries the operands as they stand, then swapped where the row allows it. The row for comparing
// text and number has X on the left and N on the right, so number = text fits it only when
// swapped. Order has to stay fixed for a row such as "DATE - number": with either_order it would
// also serve number - DATE. A sign has a single operand and so nothing to swap.
bool Takes(const ServedForm& row, unsigned left, unsigned right) {
    return TakesInOrder(row, left, right) ||
           (row.either_order && left != 0 && TakesInOrder(row, right, left));
}

// The single search behind OperatorRow and ConversionRow; for a conversion, op is the name of the
// call. The first fitting row wins, so where rows overlap their order in kForms decides: CAST of a
// text to a number under MS SQL fits both "text to number" and "text to money or bit", and the
// earlier one is returned. The pointer refers to the constant table and stays valid.
const ServedForm* RowOf(FormClass form_class, NumberDialect dialect, std::string_view op,
                        unsigned left, unsigned right) {
    for (const ServedForm& form : kForms) {
        if (form.form_class == form_class && IsOfDialect(form.dialects, dialect) &&
            HasWord(form.operators, op) && Takes(form, left, right))
            return &form;
    }
    // No row means the form is not served for these operands; the callers hand this null on, so
    // whoever asks has to test for it.
    return nullptr;
}

// The family as a refusal names it.
std::string FamilyName(NumberDialect dialect, unsigned family) {
    // Expects exactly one family bit. A mask of several families, or 0, matches no case and comes
    // out as "unknown", which is why OperatorRefusal names only the right operand of a sign.
    switch (family) {
    case kNumberFamily:
        return "number";
    case kTextFamily:
        return "text";
    case kTimeFamily:
        return dialect == NumberDialect::MSSql ? "datetime" : "DATE";
    case kBinaryFamily:
        return "binary";
    default:
        return "unknown";
    }
}

// Returns the error and leaves the throwing to its caller. The prefix is spelled out again in
// RefuseEngineForms and in the rows of kRefused; a change of wording has to reach all three.
ServerError NotServed(const std::string& what) {
    return ServerError(ErrorKind::NotSupported, "not served by this personality: " + what);
}

// MS SQL's name of an arithmetic operator in its messages.
std::string_view MSSqlOperatorName(std::string_view op, bool sign) {
    // Has to come before the choice by symbol: negation shares "-" with subtraction and would
    // otherwise be reported as "subtract".
    if (sign)
        return "minus";
    // Whatever is none of the four symbols is called "modulo", so this may be asked only about + -
    // * / and %. Its caller passes it - * / or %.
    return op == "+"   ? "add"
           : op == "-" ? "subtract"
           : op == "*" ? "multiply"
           : op == "/" ? "divide"
                       : "modulo";
}

// Oracle's answer to a character that begins no token of its language (& | ~ %).
ServerError OracleInvalidCharacter() {
    // The number stands both in the text and as a value of its own; the two have to agree.
    return ServerError(ErrorKind::Syntax, "ORA-00911: invalid character", 911);
}

// The order of the arguments is the order in the message: ("NUMBER", "DATE") reads "expected
// NUMBER got DATE". Callers choose it by which operand or target sets the expectation, so swapping
// them turns the message around.
ServerError InconsistentTypes(std::string_view expected, std::string_view got) {
    return ServerError(ErrorKind::Conversion,
                       "ORA-00932: inconsistent datatypes: expected " + std::string(expected) +
                           " got " + std::string(got),
                       932);
}

// The length is tested first because a string_view need not end in a zero byte: strncasecmp would
// otherwise read past the end of a name shorter than the prefix.
bool StartsWith(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() &&
           strncasecmp(name.data(), prefix.data(), prefix.size()) == 0;
}

// The first item of the dotted name (a.b.c) that ends at item last.
size_t DottedNameStart(const StatementItems& items, size_t last) {
    // Each pass steps over one dot and the name before it, that is, two items. For a . b . c at
    // items 0 to 4, last is 4 and start goes to 2 and then to 0. The test start >= 2 keeps the
    // unsigned index from wrapping at the beginning of the text. A name with no dot before it is
    // its own start.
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
    // Item i + 1 has to be the opening parenthesis; RefuseEngineForms tests that before it asks.
    // The check for AS ( after the group finds a common table with a column list. It is needed
    // besides the word WITH below, since a second one, as b in WITH a (x) AS (...), b (y) AS
    // (...), follows a comma.
    const size_t close = items.Match(i + 1);
    if (close + 2 < items.size() && items.At(close + 1).Is("AS") && items.At(close + 2).Is("("))
        return false;
    // The word that decides stands before the whole dotted name, not before its last part. In
    // INSERT INTO dbo.length (...) the name length is item 4, its start is item 2, and the item
    // before that is INTO, so this is a table and no call.
    const size_t start = DottedNameStart(items, i);
    if (start > 0) {
        const Token& before = items.At(start - 1);
        if (before.kind == TokenKind::Word &&
            IsOneOf(before.text, {"INTO", "TABLE", "VIEW", "REFERENCES", "WITH", "CALL", "EXEC",
                                  "EXECUTE", "PROCEDURE", "FUNCTION"}))
            return false;
        // ON alone settles nothing, since a join's condition may begin with a call: JOIN b ON
        // length(b.x) = 3. Only where the name before ON itself follows INDEX is the group an
        // index's column list. With start at least 2, start - 2 is a valid item.
        if (before.Is("ON") && start >= 2) {
            const size_t index_name = DottedNameStart(items, start - 2);
            if (index_name > 0 && items.At(index_name - 1).Is("INDEX"))
                return false;
        }
    }
    // x LIKE ('a%') has one part between its parentheses and is the operator; LIKE('a%', x) has
    // two and is the engine's function. Item i + 2 is the first one inside the parentheses.
    if (items.At(i).Is("LIKE"))
        return items.Split(i + 2, close).size() > 1;
    return true;
}

} // namespace

// Searches the operator lists as well as the keywords, because the converting calls such as CAST
// and TO_NUMBER are listed only there. The dialect counts: COLLATE stands in a row of MS SQL
// alone, so the answer for Oracle is false, and RefuseEngineForms relies on that.
bool IsServedWord(NumberDialect dialect, std::string_view word) {
    for (const ServedForm& form : kForms) {
        if (IsOfDialect(form.dialects, dialect) &&
            (HasWord(form.words, word) || HasWord(form.operators, word)))
            return true;
    }
    return false;
}

// A view of the constant table, valid as long as the program runs; nothing is copied.
std::span<const ServedForm> ServedForms() {
    return kForms;
}

std::span<const RefusedForm> RefusedForms() {
    return kRefused;
}

// A row for both dialects carries both bits and passes for either. A dialect other than MSSql is
// taken as Oracle, so a third one would need a case here.
bool IsOfDialect(unsigned dialects, NumberDialect dialect) {
    return (dialects & (dialect == NumberDialect::MSSql ? kMSSqlForm : kOracleForm)) != 0;
}

// Rows without an authorizer action hold 0, so the test action != 0 keeps a question about code 0
// from returning the first of them. One row carries each action: INSERT ... SELECT has 0 because
// INSERT ... VALUES already stands for SQLITE_INSERT. A null result means no statement row serves
// the action.
const ServedForm* StatementOfAction(NumberDialect dialect, int action) {
    for (const ServedForm& form : kForms) {
        if (action != 0 && form.action == action && IsOfDialect(form.dialects, dialect))
            return &form;
    }
    return nullptr;
}

// Pass 0 as left for a sign. Where the result is null, OperatorRefusal takes the same families and
// words the error.
const ServedForm* OperatorRow(NumberDialect dialect, std::string_view op, unsigned left,
                              unsigned right) {
    return RowOf(FormClass::Operator, dialect, op, left, right);
}

// The call is the function's name, or "write" for a value stored in a column. The same pair of
// families can be served for one and not the other: under MS SQL a datetime converts to a number
// by CAST or CONVERT, but no row lists "write" for it, so the result is null and ConversionRefusal
// answers with 257.
const ServedForm* ConversionRow(NumberDialect dialect, std::string_view call, unsigned source,
                                unsigned target) {
    return RowOf(FormClass::Conversion, dialect, call, source, target);
}

// Meant for operands for which OperatorRow found no row; it does not look for one itself and would
// build an error for a served pair too. The families choose the case, and the type names serve
// only to fill the message. Cases run from the server's particular errors to the general refusal,
// and the error is returned, not thrown.
ServerError OperatorRefusal(NumberDialect dialect, std::string_view op, unsigned left,
                            std::string_view left_type, unsigned right,
                            std::string_view right_type) {
    const bool sign = left == 0;
    const bool times = left == kTimeFamily || right == kTimeFamily;
    if (dialect == NumberDialect::MSSql) {
        // The server takes no text or datetime where it multiplies, divides or negates, and no
        // two texts where it subtracts; its bitwise operators take integers alone.
        if (IsOneOf(op, {"-", "*", "/", "%"})) {
            // One text beside a number is served, since the text converts, but with two texts
            // nothing gives the type to convert to. A + between two texts is concatenation and
            // does not reach this branch.
            const bool text_pair = left == kTextFamily && right == kTextFamily;
            // A datetime may stand in a subtraction, so "-" with two operands is left out here; as
            // a sign, or with * / and %, it is invalid.
            const bool invalid_time = times && (sign || op != "-");
            const bool invalid_text = sign && right == kTextFamily;
            if (text_pair || invalid_time || invalid_text) {
                // The message names the operand at fault: the right one for a sign, or where it
                // alone is a datetime, and the left one otherwise. For int * datetime it is
                // "Operand data type datetime is invalid for multiply operator."; for two varchar
                // texts subtracted, the left varchar is named.
                const std::string_view type =
                    sign || (right == kTimeFamily && left != kTimeFamily) ? right_type : left_type;
                return ServerError(ErrorKind::Conversion,
                                   "Operand data type " + std::string(type) + " is invalid for " +
                                       std::string(MSSqlOperatorName(op, sign)) + " operator.",
                                   8117);
            }
        }
        // This error names both types in the order written, so it needs two operands: varchar &
        // int gives "The data types varchar and int are incompatible in the '&' operator."
        if (IsOneOf(op, {"&", "|", "^"}) && !sign)
            return ServerError(ErrorKind::Conversion,
                               "The data types " + std::string(left_type) + " and " +
                                   std::string(right_type) + " are incompatible in the '" +
                                   std::string(op) + "' operator.",
                               402);
    } else {
        // Asks whether any operator row of Oracle lists the symbol, whatever its families. Tested
        // before the DATE cases, so that DATE % 2 is answered as an invalid character: % stands
        // only in rows of MS SQL.
        bool known = false;
        for (const ServedForm& form : kForms)
            known = known || (form.form_class == FormClass::Operator &&
                              IsOfDialect(form.dialects, dialect) && HasWord(form.operators, op));
        if (!known)
            return OracleInvalidCharacter();
        // Adding two DATEs has an error of its own, while their difference is served as a number
        // of days. It has to be singled out here, since the test that follows does not cover "+".
        if (op == "+" && left == kTimeFamily && right == kTimeFamily)
            return ServerError(ErrorKind::Syntax, "ORA-00975: date + date not allowed", 975);
        // Oracle reckons a DATE only by adding and subtracting days, and compares it with no
        // number.
        if (times && (sign || IsOneOf(op, {"*", "/"}) || (op == "-" && right == kTimeFamily)))
            return InconsistentTypes("NUMBER", "DATE");
        // The left operand sets the expected type: DATE = 5 reads "expected DATE got NUMBER", and
        // 5 = DATE reads "expected NUMBER got DATE".
        if (HasWord(kComparisons, op) && times && (left == kNumberFamily || right == kNumberFamily))
            return left == kTimeFamily ? InconsistentTypes("DATE", "NUMBER")
                                       : InconsistentTypes("NUMBER", "DATE");
    }
    // What no server error above covers ends here. Under MS SQL, binary + number gives "+ of
    // binary and number"; a sign has no left operand, so only the right family is named, as in "-
    // of binary".
    return NotServed(std::string(op) + " of " +
                     (sign ? FamilyName(dialect, right)
                           : FamilyName(dialect, left) + " and " + FamilyName(dialect, right)));
}

// Compares the call with "write" and "CAST" by exact spelling, though the lookup in ConversionRow
// ignores case. A caller has to pass these two as written here, or it gets the general refusal in
// place of the server's own error.
ServerError ConversionRefusal(NumberDialect dialect, std::string_view call, unsigned source,
                              std::string_view source_type, unsigned target,
                              std::string_view target_type) {
    // Only a write comes under this error: CAST and CONVERT of a datetime to a number have a row
    // in kForms, and the message itself points the client to CONVERT.
    if (dialect == NumberDialect::MSSql && call == "write" && source == kTimeFamily &&
        target == kNumberFamily)
        return ServerError(ErrorKind::Conversion,
                           "Implicit conversion from data type " + std::string(source_type) +
                               " to " + std::string(target_type) +
                               " is not allowed. Use the CONVERT function to run this query.",
                           257);
    // Oracle converts no DATE to a NUMBER nor back.
    if (dialect == NumberDialect::Oracle && (call == "write" || call == "CAST") &&
        (source | target) == (kTimeFamily | kNumberFamily))
        return InconsistentTypes(target_type, source_type);
    // For a binary value stored in a number column of MS SQL, this reads "a write of binary to
    // number".
    return NotServed((call == "write" ? std::string("a write") : std::string(call)) + " of " +
                     FamilyName(dialect, source) + " to " + FamilyName(dialect, target));
}

namespace {

// Whether the item i stands in a column's definition of CREATE TABLE or ALTER TABLE: the nearest
// clause word before it is CREATE or ALTER, not one of a query or a write.
bool InColumnDefinition(const StatementItems& items, size_t i) {
    // The decrement after the test starts the walk at the item before i and stops it after item 0
    // without wrapping; for i = 0 the loop does not run. The nearest clause word decides, so in
    // CREATE VIEW v AS SELECT a COLLATE x the walk meets SELECT before CREATE and the answer is
    // false.
    while (i-- > 0) {
        const Token& token = items.At(i);
        if (token.kind != TokenKind::Word)
            continue;
        if (token.Is("CREATE") || token.Is("ALTER"))
            return true;
        // ON also ends the walk for CREATE INDEX i ON t (a COLLATE x): an index's column list does
        // not count as a column's definition.
        if (IsOneOf(token.text, {"SELECT", "INSERT", "UPDATE", "DELETE", "WHERE", "SET", "VALUES",
                                 "HAVING", "BY", "ON", "AS"}))
            return false;
    }
    // With no clause word before the item, nothing shows a definition, and RefuseEngineForms then
    // refuses the collation.
    return false;
}

// MAX and MIN of several arguments: the engine's scalar greatest and least; the servers' are
// aggregates of one argument (Oracle's GREATEST and LEAST are served).
void RefuseScalarMaxMin(const StatementItems& items, size_t i, NumberDialect dialect) {
    // Needs the opening parenthesis at i + 1, which the caller has tested. A name after a dot is
    // left alone, as is a table called max with its column list. MAX(a) splits into one part and
    // passes; MAX(a, b) splits into two and is refused.
    const Token& token = items.At(i);
    if ((!token.Is("MAX") && !token.Is("MIN")) || (i > 0 && items.IsSymbol(i - 1, i, ".")) ||
        !IsFunctionCall(items, i) || items.Split(i + 2, items.Match(i + 1)).size() < 2)
        return;
    // MS SQL's message gives the name in lower case however the client wrote it.
    if (dialect == NumberDialect::MSSql)
        throw ServerError(ErrorKind::Syntax,
                          std::string("The ") + (token.Is("MAX") ? "max" : "min") +
                              " function requires 1 argument(s).",
                          174);
    throw ServerError(ErrorKind::Syntax, "ORA-00909: invalid number of arguments", 909);
}

} // namespace

// Has to see the client's own text before it is translated: the translations call engine functions
// that are refused here. Returns quietly when nothing is refused; otherwise the first refusal is
// thrown, and the rest of the text is not examined.
void RefuseEngineForms(const StatementItems& items, NumberDialect dialect) {
    // Does not return, so the lines after a call to it run only for items that passed.
    const auto refuse = [](std::string form) {
        throw ServerError(ErrorKind::NotSupported, "not served by this personality: " + form);
    };
    // The index at which the current statement begins. It moves past each semicolon, so that
    // EngineFormAt judges an item by its place in its own statement and not in the whole text.
    size_t first = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Token& token = items.At(i);
        // A collation is served in a column's definition where a row of the dialect names it
        // (MS SQL's; Oracle has none); in an expression it would be the engine's (NOCASE,
        // BINARY, RTRIM) or one it does not know, never the server's.
        if (token.kind == TokenKind::Word && token.Is("COLLATE") &&
            (!IsServedWord(dialect, "COLLATE") || !InColumnDefinition(items, i)))
            refuse("COLLATE");
        if (token.Is(";")) {
            first = i + 1;
            continue;
        }
        const std::string_view form = EngineFormAt(items, i, first, dialect);
        // The server reads || as no operator at all.
        if (form == "||")
            throw ServerError(ErrorKind::Syntax, "Incorrect syntax near '|'.", 102);
        // Oracle reads & | ~ as no operator at all.
        if (form == "&" || form == "|" || form == "~")
            throw OracleInvalidCharacter();
        // The symbols that the servers answer with syntax errors of their own have been thrown
        // above; any other form found gets the general refusal.
        if (!form.empty())
            refuse(std::string(form));
        RefuseEngineCastType(items, i, dialect);
        // The parenthesis is required both by IsFunctionCall and by RefuseScalarMaxMin, which look
        // up the group that opens at i + 1. The size passed as the bound covers a name that is the
        // last item.
        if (token.IsName() && items.IsSymbol(i + 1, items.size(), "(")) {
            const std::string name = NameOf(token);
            // Both tests are needed: the first knows the name alone, and without the second a
            // client's table named length would be refused in INSERT INTO length (...).
            if (IsEngineOnlyFunction(dialect, name) && IsFunctionCall(items, i))
                refuse("function " + name);
            RefuseScalarMaxMin(items, i, dialect);
        }
    }
    // These two take the whole text and run after the loop, so a form with a refusal of its own is
    // reported by that one first.
    RefuseUnservedWords(items, dialect);
    RefuseValueConditions(items, dialect);
}

// Reads the leading digits and stops at the first other character: "10.0" gives 10, while an empty
// text or "v9" gives 0. The bound of 1000 stops a long run of digits before it can overflow:
// "123456" gives 1234, and the result cannot exceed 9999.
int MajorVersion(std::string_view version) {
    int major = 0;
    for (size_t i = 0; i < version.size() && version[i] >= '0' && version[i] <= '9' && major < 1000;
         ++i)
        major = major * 10 + (version[i] - '0');
    return major;
}

void RefuseFormsOfOtherVersions(const StatementItems& items, NumberDialect dialect,
                                int major_version) {
    // The row belongs to MS SQL alone and has since = 10: version 10 returns here, version 9 goes
    // on to the scan. Under Oracle no row matches, so its statements are scanned whatever the
    // version. A version read as 0 counts as too old.
    for (const ServedForm& form : kForms) {
        if (form.form == kSeveralValueRows && IsOfDialect(form.dialects, dialect) &&
            major_version >= form.since)
            return;
    }
    // VALUES (...), (...): the engine writes each row; the server reads the comma as the end of
    // the statement's syntax.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        // The loop's bound is written i + 1 < size() because size() - 1 would wrap for an empty
        // text. VALUES without a parenthesis after it is passed over.
        if (!items.IsWord(i, items.size(), "VALUES") || !items.IsSymbol(i + 1, items.size(), "("))
            continue;
        // A comma right after the closing parenthesis means another row follows. In VALUES (1),
        // (2) the group opens at item 1 and closes at item 3, and item 4 is the comma. Commas
        // inside the group do not count, as the test looks only past its end.
        if (!items.IsSymbol(items.Match(i + 1) + 1, items.size(), ","))
            continue;
        if (dialect == NumberDialect::MSSql)
            throw ServerError(ErrorKind::Syntax, "Incorrect syntax near ','.", 102);
        throw ServerError(ErrorKind::Syntax, "ORA-00933: SQL command not properly ended", 933);
    }
}

// The dialect has no name because the answer is the same for both. Case is ignored in the
// prefixes, so VTL_ counts as vtl_.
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

// A name that the translations use is closed to a client only where FunctionResultOf knows no
// result for it in the dialect. Without that second test, a function that the server and the
// engine both have under one name would be refused.
bool IsEngineOnlyFunction(NumberDialect dialect, std::string_view name) {
    return IsTranslationFunction(dialect, name) && !FunctionResultOf(dialect, name);
}

// Holds the listed names alone. Those that begin with vtl_ or sqlite_ are recognised by prefix in
// IsTranslationFunction and do not appear here, so that function, not a search of this list, tells
// whether a name belongs to the translations.
std::span<const std::string_view> TranslationFunctions() {
    return kTranslationFunctions;
}

} // namespace platform::dbserver
