#include "platform/dbserver/mssql_translator.h"

#include "platform/com/code_page.h"
#include "platform/dbserver/checked_math.h"
#include "platform/dbserver/column_fit.h"
#include "platform/dbserver/column_type_limits.h"
#include "platform/dbserver/comparison_types.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/key_columns.h"
#include "platform/dbserver/or_chains.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/statement_items.h"
#include "platform/dbserver/statement_limits.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::dbserver {

// The translation works on tokens and balanced parenthesised groups, after a long chain of OR has
// been balanced for the engine's depth (or_chains.h):
// - names: [bracketed] names, the owner "dbo." dropped, master.dbo.sysprocesses;
// - literals and variables: N'..' texts, CHAR(n) of a number as the code page 1252 character,
//   @@SPID;
// - functions SQLite lacks or reads otherwise: ISNULL( as ifnull(, CHAR(x) as vtl_char(x),
//   NCHAR(x) as char(x), DATEDIFF(part, a, b) and DATEADD(part, n, d) with the datepart as a text,
//   CONVERT(type, x [, style]) as vtl_convert('type', x [, style]), CAST(x AS datetime) as
//   vtl_datetime(x), CAST(x AS a number or character type) as vtl_convert('type', x),
//   CURRENT_TIMESTAMP as getdate(); LEFT(s, n) and RIGHT(s, n) as substr, YEAR, MONTH and DAY of
//   a time as its part of vtl_datetime(x); ROUND(x, n [, cut]) as vtl_round, half away from zero
//   and to tens for a negative n as the server rounds;
// - SET ROWCOUNT n as vtl_set_rowcount(n), and under the connection's row count a query without
//   TOP, an UPDATE and a DELETE with a LIMIT of it (or of TOP's count where that is fewer);
// - operators: + of two texts as ||, + and - on a datetime as vtl_date_add, + and - whose operand
//   types the statement does not show as vtl_add / vtl_subtract (decided at run time), the
//   divisor of / as vtl_divisor(x) unless it is a number literal whose value is not zero (the
//   server fails a division by zero), a % b as vtl_mod(a, b) unless a is an integer and b an
//   integer literal other than zero (SQLite's % cuts fractions off), and the order of & and |
//   among + and - as the server evaluates it; a quotient of a decimal, numeric or money column
//   (or their SUM or AVG) as vtl_divide(a, b, 1), which keeps the fraction of a decimal the engine
//   holds as an integer;
// - the query hint OPTION(FAST n), which SQLite does not need, dropped;
// - SELECT [DISTINCT] TOP n, TOP (n) and TOP n PERCENT as a LIMIT of that query (a percentage
//   rounded up from its rows), WITH TIES as a LIMIT that counts the rows whose rank by the
//   query's ORDER BY is within them, UPDATE TOP (n) [PERCENT] and DELETE TOP (n) [PERCENT] as a
//   LIMIT of the statement;
// - UPDATE ... FROM with the updated table among the tables of FROM as SQLite's UPDATE ... FROM
//   without it (an outer join of the two as a query of the other table's rows beside the updated
//   rows' rowids), DELETE target FROM tables (a join) as a DELETE of the rows the join finds;
// - CREATE UNIQUE INDEX with an index beside it that holds NULL in one row only, which DROP
//   INDEX table.index drops with it; DATALENGTH of a national text in two bytes a character;
// - in CREATE TABLE, COLLATE NOCASE after each character column type, as the server's default
//   collation compares, a check of each character column's length, each NUMERIC or DECIMAL
//   column's precision, each integer, money and real column's range, that a float column holds
//   no infinity, that a number column holds no text, triggers that keep each column's values as
//   the server converts them to its type whatever expression wrote them (the digits of numbers,
//   bits, chars padded, datetimes: a text that is no time refused, a number of days as its
//   time), and a DEFAULT value in parentheses, column
//   types the server refuses refused; the columns of ALTER TABLE ... ADD alike, each added by an
//   ALTER TABLE of its own; CREATE VIEW and DROP VIEW noted with the view's creation text;
// - BEGIN TRANSACTION, COMMIT and ROLLBACK alone in a text as steps of the connection's
//   transaction levels: BEGIN one level deeper, COMMIT one level up (committed at the outermost),
//   ROLLBACK every level undone, as @@TRANCOUNT counts;
// - a batch that begins with a procedure's name and its arguments (the call without EXEC) as
//   SELECT vtl_exec('name', arguments), a bare word argument as a text;
// - a text literal that meets a column of the statement's tables (INSERT's VALUES, a comparison,
//   BETWEEN, IN) as vtl_typed_literal('text', 'tables', 'column'), which reads it as the
//   column's type does: a datetime column gets the literal's time in the one form the server
//   stores (any spelling of a time finds the rows written with another), or the server's
//   conversion error for a text that is no time; with the connected database's column types, the
//   text side of a comparison of a text with a number (a column, an expression, a bound value) as
//   vtl_convert('type', text), converted to the number's type as the server converts it
//   (comparison_types.h).
// Refused as the server refuses them, before anything is translated: a number literal beyond an
// 8-byte float (168, or 1007 for one without an exponent), an empty name [] or "" (1038), a name
// of more than 128 characters (103), an INSERT naming a column twice (264).
// Refused: SELECT DISTINCT TOP n WITH TIES, UPDATE ... FROM with an outer join of the updated
// table among more than two tables, EXEC, other OPTION hints, @@ variables but @@SPID, names of
// other databases, ^, DATEPART, DATENAME and named procedure arguments.
// Exact numbers: a product as vtl_multiply(a, b) unless a factor is an integer literal of up to
// 15 digits, a quotient as vtl_divide(a, b) unless an operand is such a literal and none a
// decimal literal, exact where an integer beyond a float's digits takes part; + and - of a decimal
// literal as vtl_add / vtl_subtract; a number literal without an exponent (an exact number) of more
// than 17 significant digits, other than an 8-byte integer, which a float would change, is refused.

namespace {

[[noreturn]] void Refuse(const std::string& construct) {
    throw ServerError(ErrorKind::NotSupported,
                      "The MS SQL statement translator cannot handle " + construct + ".");
}

// Reserved words of Transact-SQL that never begin an operand (NULL and CASE do; they are
// operands of their own).
bool IsKeyword(const Token& token) {
    // Asked of every word of every statement: one lookup of the word in capitals.
    static const std::unordered_set<std::string_view> kKeywords = {
        "ALL",    "ALTER",        "AND",        "AS",      "ASC",         "BEGIN",      "BETWEEN",
        "BY",     "CHECK",        "CLUSTERED",  "COLLATE", "COMMIT",      "CONSTRAINT", "CREATE",
        "CROSS",  "DEFAULT",      "DELETE",     "DESC",    "DISTINCT",    "DROP",       "ELSE",
        "END",    "ESCAPE",       "EXCEPT",     "EXEC",    "EXECUTE",     "EXISTS",     "FOREIGN",
        "FROM",   "FULL",         "GROUP",      "HAVING",  "IN",          "INDEX",      "INNER",
        "INSERT", "INTERSECT",    "INTO",       "IS",      "JOIN",        "KEY",        "LEFT",
        "LIKE",   "NONCLUSTERED", "NOT",        "ON",      "OPTION",      "OR",         "ORDER",
        "OUTER",  "PRIMARY",      "REFERENCES", "RIGHT",   "ROLLBACK",    "SELECT",     "SET",
        "TABLE",  "THEN",         "TOP",        "TRAN",    "TRANSACTION", "UNION",      "UNIQUE",
        "UPDATE", "VALUES",       "VIEW",       "WHEN",    "WHERE",       "WITH"};
    constexpr size_t kLongest = 12; // NONCLUSTERED
    if (token.kind != TokenKind::Word || token.text.size() > kLongest)
        return false;
    char upper[kLongest];
    for (size_t i = 0; i < token.text.size(); ++i) {
        const char c = token.text[i];
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return kKeywords.count(std::string_view(upper, token.text.size())) != 0;
}

// Words that begin a Transact-SQL statement although they are no keywords of the translation: a
// batch that begins with one is no procedure call.
bool IsStatementWord(const Token& token) {
    return token.kind == TokenKind::Word &&
           IsOneOf(token.text,
                   {"BACKUP", "BREAK",      "BULK",        "CHECKPOINT", "CLOSE",  "CONTINUE",
                    "DBCC",   "DEALLOCATE", "DECLARE",     "DENY",       "FETCH",  "GO",
                    "GOTO",   "GRANT",      "IF",          "KILL",       "MERGE",  "OPEN",
                    "PRINT",  "RAISERROR",  "RECONFIGURE", "RESTORE",    "RETURN", "REVOKE",
                    "SAVE",   "SHUTDOWN",   "THROW",       "TRUNCATE",   "USE",    "WAITFOR",
                    "WHILE"});
}

bool IsCharacterType(std::string_view name) {
    return IsOneOf(name, {"char", "varchar", "nchar", "nvarchar", "text", "ntext", "sysname"});
}

// A name as SQLite reads it: a bracketed name in double quotes.
std::string NameText(const Token& token) {
    return token.kind == TokenKind::BracketName ? QuotedName(NameOf(token))
                                                : std::string(token.text);
}

// What the statement shows of an operand's type.
enum class Type { Unknown, Number, Text, Datetime, Null };

struct Operand {
    std::string_view lead; // the blanks before it (an item's lead)
    std::string body;
    Type type = Type::Unknown;
    bool composite = false;     // operators at its top level: an operand of another needs ( )
    bool concatenation = false; // a chain of ||, which takes one more || without ( )
    bool column = false;        // a column reference alone, which brings its own collation
    bool integer = false;       // an integer literal or a conversion to an integer type
    bool int_typed = false;     // of the server's type int: an int column or literal, their sums
    bool int_column = false; // int_typed with an int column in it (checked where it may overflow)
    bool decimal = false;    // a number literal with a point and no exponent, signed or not
    bool small = false;      // an integer literal of up to 15 digits, signed or not
    bool converted = false;  // converted to the type it is compared or reckoned with
    bool exact = false;      // of a decimal, numeric or money column, or their sum
};

// Whether a number literal's digits (and nothing else) are within the server's int.
bool IsIntLiteral(std::string_view digits) {
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    digits.remove_prefix(first);
    return digits.size() < 10 || (digits.size() == 10 && digits <= "2147483647");
}

// The expression of the server's int arithmetic: 8115 beyond the int range.
std::string IntChecked(const std::string& body) {
    return "vtl_int(" + body + ")";
}

bool IsIntegerTypeName(std::string_view type) {
    return IsOneOf(type, {"int", "integer", "bigint", "smallint", "tinyint"});
}

std::string Parenthesized(const Operand& operand) {
    return operand.composite ? "(" + operand.body + ")" : operand.body;
}

// What an operand brings to a comparison: the collation of its column, a text (or what may be
// one) that compares under the database's default collation, or a number or time.
enum class Collation { Column, Default, None };

Collation CollationOf(const Operand& operand) {
    if (operand.column)
        return Collation::Column;
    return operand.type == Type::Text || operand.type == Type::Unknown ? Collation::Default
                                                                       : Collation::None;
}

// The operand under the database's default collation (code page 1252 letters without case,
// trailing blanks ignored), appended to out.
void AppendCollated(const Operand& operand, std::string& out) {
    if (operand.composite) {
        out += '(';
        out += operand.body;
        out += ')';
    } else {
        out += operand.body;
    }
    out += " COLLATE NOCASE";
}

bool IsComparison(const Token& token) {
    return token.kind == TokenKind::Symbol &&
           IsOneOf(token.text, {"=", "<>", "!=", "<", ">", "<=", ">="});
}

Type TypeOfTypeName(std::string_view name) {
    if (IsCharacterType(name))
        return Type::Text;
    if (IsOneOf(name, {"datetime", "smalldatetime"}))
        return Type::Datetime;
    if (IsOneOf(name, {"int", "integer", "bigint", "smallint", "tinyint", "bit", "decimal",
                       "numeric", "float", "real", "money", "smallmoney"}))
        return Type::Number;
    return Type::Unknown;
}

// The server's longest name; it sets no limit of its own on lists and literals here.
constexpr StatementLimits kLimits{128, 0, 0, 0, false, true};

// The server's answers to unbalanced parentheses.
constexpr ParenthesisErrors kParenthesisErrors{"Incorrect syntax near ')'.", 102,
                                               "Incorrect syntax near '('.", 102};

class Translator : StatementItems {
public:
    Translator(std::string_view statement, const ColumnTypes* types, std::string_view marker_kinds,
               long long row_count)
        : StatementItems(statement, kParenthesisErrors), m_keyword(size()),
          m_typed_literals(size()), m_types(types), m_marker_kinds(marker_kinds),
          m_row_count(row_count) {
        for (size_t i = 0; i < size(); ++i)
            // LEFT( and RIGHT( are the functions, not joins.
            m_keyword[i] = IsKeyword(At(i)) && !((At(i).Is("LEFT") || At(i).Is("RIGHT")) &&
                                                 IsSymbol(i + 1, size(), "("));
        if (m_types) {
            m_typing.Resize(size());
            m_column_kinds.resize(size(), ColumnKind::None);
        }
    }

    Translation Run() {
        CheckLimits();
        Translation result;
        result.sql = JoinStatements([&](size_t i, size_t end) {
            m_statement_begin = i;
            m_statement_end = end;
            result.transaction = TransactionStepOf(i, end);
            if (result.transaction != TransactionStep::None)
                return std::string();
            NoteViewChange(i, end, result.view_texts);
            NoteTypedLiterals(i, end);
            NoteIntColumns(i, end);
            if (m_types)
                NoteNumberComparisons(
                    *this, i, end, NumberDialect::MSSql, [this](size_t k) { return Keyword(k); },
                    [this](size_t k) { return NameOf(At(k)); }, *m_types, m_marker_kinds, m_typing);
            if (i == 0 && IsProcedureCall(i, end))
                return ProcedureCall(i, end);
            if (IsCreateTable(i, end))
                return CreateTable(i, end);
            if (IsAlterTableAdd(i, end))
                return AlterTableAdd(i, end);
            if (std::string index = CreateUniqueIndex(i, end); !index.empty())
                return index;
            if (std::string index = DropIndex(i, end); !index.empty())
                return index;
            if (IsWord(i, end, "SET") && IsWord(i + 1, end, "ROWCOUNT") && i + 2 < end)
                return Lead(i) + "SELECT vtl_set_rowcount(" + Range(i + 2, end) + ")";
            if (m_row_count > 0 && IsWord(i, end, "SELECT") && !IsWord(i + 1, end, "TOP") &&
                !IsWord(i + 2, end, "TOP"))
                return Range(i, end) + " LIMIT " + std::to_string(m_row_count);
            if (IsWord(i, end, "UPDATE"))
                return Update(i, end);
            if (std::string identity_insert = IdentityInsert(i, end); !identity_insert.empty())
                return identity_insert;
            if (IsWord(i, end, "DELETE"))
                return Delete(i, end);
            return DigitTriggersDropped(i, end) + Range(i, end);
        });
        if (result.transaction != TransactionStep::None)
            result.sql.clear();
        return result;
    }

private:
    // BEGIN TRAN[SACTION] [name], COMMIT [TRAN[SACTION] [name] | WORK], ROLLBACK likewise: the
    // step, which the connection runs alone (a text holding one beside other statements is
    // refused).
    TransactionStep TransactionStepOf(size_t i, size_t end) const {
        const bool begin = IsWord(i, end, "BEGIN");
        const bool commit = IsWord(i, end, "COMMIT");
        if (!begin && !commit && !IsWord(i, end, "ROLLBACK"))
            return TransactionStep::None;
        size_t k = i + 1;
        if (IsWord(k, end, "TRAN") || IsWord(k, end, "TRANSACTION")) {
            ++k;
            if (k < end && (At(k).IsName() || At(k).kind == TokenKind::Variable))
                ++k;
        } else if (!begin && IsWord(k, end, "WORK")) {
            ++k;
        }
        if (k != end || (begin && k == i + 1))
            return TransactionStep::None;
        if (i != 0 || end + 1 < size())
            Refuse("BEGIN TRANSACTION, COMMIT or ROLLBACK beside other statements in one text");
        return begin    ? TransactionStep::Begin
               : commit ? TransactionStep::Commit
                        : TransactionStep::Rollback;
    }

    void CheckLimits() const {
        for (size_t i = 0; i < size(); ++i) {
            const TokenKind kind = At(i).kind;
            if ((kind == TokenKind::BracketName || kind == TokenKind::QuotedName) &&
                At(i).text.size() == 2)
                throw ServerError(ErrorKind::Syntax,
                                  "An object or column name is missing or empty. For SELECT INTO "
                                  "statements, verify each column has a column name. In other "
                                  "statements, look for empty alias names. Aliases defined as \"\" "
                                  "or [] are not allowed. Add a name or single space as the alias "
                                  "name.",
                                  1038);
        }
        const StatementBreach breach = FirstBreach(*this, kLimits);
        switch (breach.what) {
        case LimitBreach::FloatOverflow:
            break;
        case LimitBreach::InexactNumber:
            Refuse("the number " + std::string(At(breach.item).text) +
                   ": no float holds it (a float keeps 15 significant digits exactly and is named "
                   "by at most 17) (a whole number "
                   "within the range of bigint excepted)");
        case LimitBreach::LongName:
            throw ServerError(ErrorKind::Syntax,
                              "The identifier that starts with '" +
                                  NameOf(At(breach.item)).substr(0, kLimits.name_length) +
                                  "' is too long. Maximum length is 128.",
                              103);
        case LimitBreach::TwiceNamed:
            throw ServerError(ErrorKind::Syntax,
                              "Column name '" + NameOf(At(breach.item)) +
                                  "' appears more than once in the result column list.",
                              264);
        default:
            return;
        }
        const std::string literal(At(breach.item).text);
        if (literal.find_first_of("eE") == std::string::npos)
            throw ServerError(ErrorKind::Overflow,
                              "The number '" + literal +
                                  "' is out of the range for numeric representation (maximum "
                                  "precision 38).",
                              1007);
        throw ServerError(ErrorKind::Overflow,
                          "The floating point value '" + literal +
                              "' is out of the range of computer representation (8 bytes).",
                          168);
    }

    // Item i is a keyword (IsKeyword, asked once per item).
    bool Keyword(size_t i) const { return m_keyword[i]; }

    // The next part of a dotted name whose last item so far is last: false at the name's end;
    // else part is its item (kNoItem for the empty part of db..name) and last moves behind it.
    bool NextPart(size_t end, size_t& last, size_t& part) const {
        if (!IsSymbol(last + 1, end, "."))
            return false;
        if (IsSymbol(last + 2, end, ".")) {
            part = kNoItem;
            last += 1;
            return true;
        }
        if (last + 2 >= end || !At(last + 2).IsName())
            return false;
        part = last + 2;
        last = part;
        return true;
    }

    // The last part of the dotted name that begins at item i (kNoItem when it is the empty part
    // of db..); last is its last item.
    size_t LastPart(size_t i, size_t end, size_t& last) const {
        size_t last_part = i;
        last = i;
        for (size_t part = i; NextPart(end, last, part);)
            last_part = part;
        return last_part;
    }

    // The parts of the dotted name that begins at item i, as item indexes (kNoItem for the empty
    // part of db..name); last is its last item.
    std::vector<size_t> NameChain(size_t i, size_t end, size_t& last) const {
        std::vector<size_t> parts{i};
        last = i;
        for (size_t part = i; NextPart(end, last, part);)
            parts.push_back(part);
        return parts;
    }

    std::string ChainText(const std::vector<size_t>& parts) const {
        std::string text;
        for (size_t k = 0; k < parts.size(); ++k) {
            if (k)
                text += '.';
            if (parts[k] != kNoItem)
                text += NameOf(At(parts[k]));
        }
        return text;
    }

    // A dotted name as SQLite reads it: every object lives in the connected database and
    // belongs to dbo; the process list is the server's.
    std::string ChainOutput(const std::vector<size_t>& parts) const {
        auto name = [&](size_t k) {
            return parts[k] == kNoItem ? std::string() : NameOf(At(parts[k]));
        };
        if (parts.size() == 3 && SameName(name(0), "master") &&
            (name(1).empty() || SameName(name(1), "dbo")) && SameName(name(2), "sysprocesses"))
            return "sysprocesses";
        const size_t first = parts.size() > 1 && SameName(name(0), "dbo") ? 1 : 0;
        for (size_t k = first; k < parts.size(); ++k) {
            if (parts[k] == kNoItem || (k > first && SameName(name(k), "dbo")))
                Refuse("the name " + ChainText(parts) + " of another database");
        }
        std::string out;
        for (size_t k = first; k < parts.size(); ++k) {
            if (k > first)
                out += '.';
            out += NameText(At(parts[k]));
        }
        return out;
    }

    bool StartsOperand(size_t i, size_t end) const {
        if (i >= end)
            return false;
        const Token& token = At(i);
        switch (token.kind) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::NationalString:
        case TokenKind::Marker:
        case TokenKind::Variable:
        case TokenKind::SystemVariable:
        case TokenKind::QuotedName:
        case TokenKind::BracketName:
            return true;
        case TokenKind::Word:
            return !Keyword(i);
        case TokenKind::Symbol:
            return token.Is("(") ||
                   ((token.Is("-") || token.Is("+") || token.Is("~")) && StartsOperand(i + 1, end));
        default:
            return false;
        }
    }

    // The items of [begin, end) translated, each with the blanks before it. Two texts that
    // neither is a column compare under the default collation (a column brings its own): a
    // comparison, IN and BETWEEN of such operands get COLLATE NOCASE, as do such texts that
    // ORDER BY and GROUP BY sort and group.
    std::string Range(size_t begin, size_t end) const {
        std::string out;
        AppendRange(begin, end, out);
        return out;
    }

    // Range(begin, end) appended to out.
    void AppendRange(size_t begin, size_t end, std::string& out) const {
        bool after_operand = false;
        Collation last = Collation::None; // of the operand that out ends with
        size_t last_begin = 0;            // where its text begins in out
        Operand last_operand;             // that operand
        Collation left = Collation::None; // of the left operand of a comparison operator
        bool sort_list = false;           // in the list of ORDER BY or GROUP BY
        // In the result columns of SELECT DISTINCT or of a SELECT of UNION, INTERSECT or EXCEPT,
        // whose texts are told apart under the default collation too.
        bool value_list = false;
        RowLimit limit; // of the SELECT TOP that the range begins with
        size_t i = begin;
        while (i < end) {
            const Item& item = ItemAt(i);
            const Token& token = item.token;
            if (Keyword(i) && after_operand && last == Collation::Default &&
                (token.Is("IN") || token.Is("BETWEEN") ||
                 (token.Is("NOT") &&
                  (IsWord(i + 1, end, "IN") || IsWord(i + 1, end, "BETWEEN"))))) {
                out.resize(last_begin);
                AppendCollated(last_operand, out);
            }
            if (Keyword(i)) {
                left = Collation::None;
                sort_list = (token.Is("BY") && i > begin &&
                             (IsWord(i - 1, end, "ORDER") || IsWord(i - 1, end, "GROUP"))) ||
                            (sort_list && (token.Is("ASC") || token.Is("DESC")));
                if (token.Is("SELECT"))
                    value_list = IsWord(i + 1, end, "DISTINCT") || InCompound(begin, i, end);
                else if (!token.Is("DISTINCT") && !token.Is("ALL") && !token.Is("AS"))
                    value_list = false;
                if (token.Is("TOP"))
                    Refuse("TOP n other than behind SELECT [DISTINCT], UPDATE or DELETE");
                if (token.Is("SELECT")) {
                    const size_t top =
                        IsWord(i + 1, end, "DISTINCT") || IsWord(i + 1, end, "ALL") ? i + 2 : i + 1;
                    if (IsWord(top, end, "TOP")) {
                        if (!limit.count.empty())
                            Refuse("TOP n in a query of several SELECT");
                        limit.select = out.size();
                        out += item.lead;
                        out += Range(i, top);
                        const bool distinct = IsWord(i + 1, end, "DISTINCT");
                        i = Top(top, end, limit, true);
                        if (limit.ties)
                            limit.ties_query = TiesQuery(i, end, distinct);
                        after_operand = false;
                        continue;
                    }
                    if (!limit.count.empty())
                        Refuse("TOP n in a query of several SELECT");
                }
                if (token.Is("EXEC") || token.Is("EXECUTE"))
                    Refuse("EXEC (call procedures through a stored-procedure command)");
                if (token.Is("OPTION") && IsSymbol(i + 1, end, "(")) {
                    QueryHint(i + 1);
                    out += item.lead; // the hint itself is dropped
                    i = Match(i + 1) + 1;
                    continue;
                }
                out += item.lead;
                out += token.text;
                after_operand = false;
                ++i;
                if (token.Is("DEFAULT") && StartsOperand(i, end) && !IsSymbol(i, end, "(")) {
                    // DEFAULT GETDATE(): SQLite takes an expression only in parentheses.
                    Operand value;
                    i = Chain(i, end, value);
                    out += value.lead;
                    out += '(';
                    out += value.body;
                    out += ')';
                    after_operand = true;
                }
                continue;
            }
            if (!after_operand && StartsOperand(i, end)) {
                Operand operand;
                const size_t start = i;
                i = Chain(i, end, operand);
                ConvertCompared(start, i, operand);
                last = CollationOf(operand);
                out += operand.lead;
                last_begin = out.size();
                const bool compared = left == Collation::Default || sort_list || value_list;
                if (compared && last == Collation::Default)
                    AppendCollated(operand, out);
                else
                    out += operand.body;
                last_operand = std::move(operand);
                left = Collation::None;
                after_operand = true;
                continue;
            }
            left = Collation::None;
            if (token.Is("(")) { // a group behind an operand: a type's size, a column list
                out += item.lead;
                out += '(';
                AppendRange(i + 1, item.match, out);
                out += Lead(item.match);
                out += ')';
                i = item.match + 1;
                after_operand = true;
                last = Collation::None;
                continue;
            }
            if (token.IsName()) { // an alias or a type behind an operand
                out += item.lead;
                out += NameText(token);
                last = Collation::None;
                ++i;
                continue;
            }
            if (token.kind == TokenKind::SystemVariable ||
                token.kind == TokenKind::NationalString) {
                size_t next = i;
                const Operand operand = Primary(i, end, next);
                out += operand.lead;
                out += operand.body;
                i = next;
                continue;
            }
            if (token.Is("^"))
                Refuse("'^' (exclusive or)");
            if (after_operand && IsComparison(token))
                left = last;
            out += item.lead;
            out += token.text;
            after_operand = false;
            ++i;
        }
        AppendLimit(limit, out);
    }

    // The text side of a comparison of a text with a number, the operand [begin, end):
    // converted to the number's type row by row, as the server converts it, failing at a value
    // that holds no number.
    void ConvertCompared(size_t begin, size_t end, Operand& operand) const {
        if (!m_types)
            return;
        const std::string& type = m_typing.ConversionOf(begin, end);
        if (type.empty() || operand.converted)
            return;
        const bool time = type == kTimeConversion;
        operand.body =
            (time ? "vtl_datetime(" : "vtl_convert('" + type + "', ") + operand.body + ")";
        operand.type = time ? Type::Datetime : Type::Number;
        operand.column = false;
        operand.composite = false;
        operand.concatenation = false;
        operand.integer = operand.int_typed = operand.int_column = false;
        operand.decimal = operand.small = false;
        operand.converted = true;
    }

    // The SELECT at item select of [begin, end) is one of UNION, INTERSECT or EXCEPT.
    bool InCompound(size_t begin, size_t select, size_t end) const {
        const auto compound = [&](size_t k) {
            return IsWord(k, end, "UNION") || IsWord(k, end, "INTERSECT") ||
                   IsWord(k, end, "EXCEPT");
        };
        if (select > begin &&
            (compound(select - 1) ||
             (IsWord(select - 1, end, "ALL") && select - 1 > begin && compound(select - 2))))
            return true;
        for (size_t k = select; k < end; k = Skip(k)) {
            if (compound(k))
                return true;
        }
        return false;
    }

    // What TOP asks of a query: its number of rows (SQL), or its percentage of the rows.
    struct RowLimit {
        std::string count;
        bool percent = false;
        bool ties = false;      // WITH TIES: the rows tied with the last one by ORDER BY too
        std::string ties_query; // the query's rows with their rank by its ORDER BY (vtl_rank)
        size_t select = 0;      // where the query's text begins in its output
    };

    // The query whose select list begins at item list, with the rank of each row by the query's
    // ORDER BY as vtl_rank, which WITH TIES counts its rows by (1062 for a query without ORDER
    // BY).
    std::string TiesQuery(size_t list, size_t end, bool distinct) const {
        size_t from = kNoItem;
        size_t order = kNoItem;
        for (size_t k = list; k < end && order == kNoItem; k = Skip(k)) {
            if (from == kNoItem && IsWord(k, end, "FROM"))
                from = k;
            if (IsWord(k, end, "ORDER") && IsWord(k + 1, end, "BY"))
                order = k;
        }
        if (order == kNoItem)
            throw ServerError(ErrorKind::Syntax,
                              "The TOP N WITH TIES clause is not allowed without a corresponding "
                              "ORDER BY clause.",
                              1062);
        if (distinct)
            Refuse("SELECT DISTINCT TOP n WITH TIES");
        if (from == kNoItem)
            from = order;
        return "SELECT" + Range(list, from) + ", rank() OVER (" +
               WindowOrder(list, from, order, end) + ") AS vtl_rank" + Range(from, order);
    }

    // The ORDER BY [order, end) of a query whose select list is [list, from) as a window's
    // ORDER BY, which sees no select list: a key that is a position in the list or an alias of
    // it is the expression of that item.
    std::string WindowOrder(size_t list, size_t from, size_t order, size_t end) const {
        const auto items = Split(list, from);
        // The end of the expression of a select item [begin, stop) (before its alias).
        const auto expression_end = [&](size_t begin, size_t stop) {
            if (stop >= begin + 3 && IsWord(stop - 2, stop, "AS") && At(stop - 1).IsName())
                return stop - 2;
            if (stop >= begin + 2 && At(stop - 1).IsName() && !Keyword(stop - 1) &&
                (At(stop - 2).IsName() || At(stop - 2).Is(")") ||
                 At(stop - 2).kind == TokenKind::Number || IsTextLiteral(stop - 2, stop)) &&
                !IsSymbol(stop - 2, stop, "."))
                return stop - 1;
            return stop;
        };
        std::string keys;
        bool substituted = false;
        for (const auto& [begin, stop] : Split(order + 2, end)) {
            size_t key_end = stop;
            if (key_end > begin &&
                (IsWord(key_end - 1, stop, "ASC") || IsWord(key_end - 1, stop, "DESC")))
                --key_end;
            size_t item = items.size();
            if (key_end == begin + 1 && At(begin).kind == TokenKind::Number &&
                At(begin).text.find_first_not_of("0123456789") == std::string_view::npos &&
                At(begin).text.size() < 6) {
                const size_t position = std::stoul(std::string(At(begin).text));
                item = position >= 1 && position <= items.size() ? position - 1 : items.size();
            } else if (key_end == begin + 1 && At(begin).IsName()) {
                for (size_t k = 0; k < items.size() && item == items.size(); ++k) {
                    const auto [item_begin, item_stop] = items[k];
                    const size_t expression = expression_end(item_begin, item_stop);
                    if (expression < item_stop &&
                        SameName(NameOf(At(item_stop - 1)), NameOf(At(begin))))
                        item = k;
                }
            }
            keys += keys.empty() ? " ORDER BY" : ",";
            if (item == items.size()) {
                keys += Range(begin, stop);
                continue;
            }
            substituted = true;
            keys +=
                " (" +
                Range(items[item].first, expression_end(items[item].first, items[item].second)) +
                ")" + Range(key_end, stop);
        }
        return substituted ? keys : Range(order, end);
    }

    // TOP n, TOP (n) (the only form behind UPDATE and DELETE, as the server takes them), either
    // with PERCENT, at item top: noted in limit; the item behind it.
    size_t Top(size_t top, size_t end, RowLimit& limit, bool select) const {
        size_t next = top + 1;
        if (IsSymbol(next, end, "(")) {
            const size_t close = Match(next);
            limit.count = "(" + Range(next + 1, close) + ")";
            next = close + 1;
        } else if (select && next < end && At(next).kind == TokenKind::Number) {
            limit.count = At(next).text;
            ++next;
        } else {
            throw ServerError(ErrorKind::Syntax,
                              "Incorrect syntax near '" +
                                  std::string(next < end ? At(next).text : At(top).text) + "'.",
                              102);
        }
        if (IsWord(next, end, "PERCENT")) {
            limit.percent = true;
            ++next;
        }
        if (select && IsWord(next, end, "WITH") && IsWord(next + 1, end, "TIES")) {
            limit.ties = true;
            next += 2;
        }
        return next;
    }

    // The number of rows of limit as SQL: TOP n, or a percentage of the rows of the query
    // rounded up, as the server counts them.
    static std::string RowCount(const RowLimit& limit, const std::string& query) {
        if (!limit.percent)
            return "vtl_top_rows(" + limit.count + ")";
        return "(SELECT CAST(x AS INTEGER) + (x > CAST(x AS INTEGER)) FROM (SELECT count(*) * "
               "vtl_top_percent(" +
               limit.count + ") / 100.0 AS x FROM (" + query + ")))";
    }

    // The LIMIT of a query whose text in out began at limit.select; with ties, the count of its
    // rows whose rank is within the rows TOP asks for.
    static void AppendLimit(const RowLimit& limit, std::string& out) {
        if (limit.count.empty())
            return;
        const std::string rows = RowCount(limit, out.substr(limit.select));
        if (!limit.ties) {
            out += " LIMIT " + rows;
            return;
        }
        out += " LIMIT (SELECT count(*) FROM (" + limit.ties_query + ") WHERE vtl_rank <= " + rows +
               ")";
    }

    // The rows of an UPDATE or DELETE under SET ROWCOUNT n: n, or fewer that TOP (n) asks for.
    void RowCountLimit(RowLimit& rows) const {
        if (m_row_count <= 0)
            return;
        const std::string count = std::to_string(m_row_count);
        if (rows.count.empty())
            rows.count = count;
        else if (!rows.percent)
            rows.count = "min(" + rows.count + ", " + count + ")";
    }

    // TOP (n) [PERCENT] of UPDATE or DELETE at item top, noted in rows; the item behind it.
    size_t WriteTop(size_t top, size_t end, RowLimit& rows) const {
        return Top(top, end, rows, false);
    }

    // The LIMIT of an UPDATE or DELETE whose rows are those of the query rows (one row each).
    static std::string WriteLimit(const RowLimit& rows, const std::string& query) {
        return rows.count.empty() ? std::string() : " LIMIT " + RowCount(rows, query);
    }

    // The table that the target of UPDATE or DELETE (the name at item target) stands for among
    // the tables of [from, end): the table of that alias or name, else the name itself.
    std::string TargetTable(size_t target, size_t from, size_t end) const {
        const std::string name = NameOf(At(target));
        for (const auto& [item, table] : TablesOf(from, end).names) {
            if (SameName(NameOf(At(item)), name))
                return QuotedName(table);
        }
        return NameText(At(target));
    }

    // DELETE [TOP (n)] [FROM] target FROM tables [WHERE ...]: the rows of the target (a table
    // of the tables or its alias) that the join finds, by their rowid; DELETE [TOP (n)] [FROM]
    // table [WHERE ...] with FROM and TOP as a LIMIT.
    std::string Delete(size_t i, size_t end) const {
        RowLimit rows;
        size_t k = i + 1;
        if (IsWord(k, end, "TOP"))
            k = WriteTop(k, end, rows);
        RowCountLimit(rows);
        const bool has_from = IsWord(k, end, "FROM"); // which the server does not require
        if (has_from)
            ++k;

        size_t last = k;
        if (k < end && At(k).IsName() && !Keyword(k))
            NameChain(k, end, last);
        const size_t from = last + 1;
        if (!IsWord(from, end, "FROM")) {
            if (has_from && rows.count.empty())
                return Range(i, end);
            const std::string rest = Range(k, end);
            return Lead(i) + "DELETE FROM" + (Lead(k).empty() ? " " : "") + rest +
                   WriteLimit(rows, "SELECT 1 FROM" + rest);
        }
        size_t target_last = last;
        const size_t target_part = LastPart(k, end, target_last);
        const std::string target_rows =
            "SELECT " + ChainOutput(NameChain(k, end, target_last)) + ".rowid" + Range(from, end);
        return Lead(i) + "DELETE FROM " + TargetTable(target_part, from, end) +
               " WHERE rowid IN (" + target_rows +
               WriteLimit(rows, "SELECT DISTINCT" + target_rows.substr(6)) + ")";
    }

    // One table of the FROM clause of UPDATE: its join (kNoItem for the first table or behind a
    // comma), its name and alias, its ON condition.
    struct FromTable {
        size_t join = kNoItem; // the first word of its join
        bool outer = false;    // LEFT, RIGHT or FULL
        size_t begin = 0;      // its name
        size_t last = 0;       // the last item of its name
        size_t alias = kNoItem;
        size_t on = kNoItem; // the word ON
        size_t stop = 0;     // behind it
    };

    bool IsJoinWord(size_t i, size_t end) const {
        return i < end && At(i).kind == TokenKind::Word &&
               IsOneOf(At(i).text, {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS"});
    }

    // The tables of a FROM clause [begin, end); empty when one is no table name.
    std::vector<FromTable> FromTables(size_t begin, size_t end) const {
        std::vector<FromTable> tables;
        size_t k = begin;
        while (k < end) {
            FromTable table;
            if (!tables.empty()) {
                if (IsSymbol(k, end, ",")) {
                    ++k;
                } else {
                    table.join = k;
                    while (IsJoinWord(k, end) && !IsWord(k, end, "JOIN")) {
                        table.outer = table.outer || IsWord(k, end, "LEFT") ||
                                      IsWord(k, end, "RIGHT") || IsWord(k, end, "FULL");
                        ++k;
                    }
                    if (!IsWord(k, end, "JOIN"))
                        return {};
                    ++k;
                }
            }
            if (k >= end || !At(k).IsName() || Keyword(k))
                return {};
            table.begin = k;
            NameChain(k, end, table.last);
            k = table.last + 1;
            if (IsWord(k, end, "AS"))
                ++k;
            if (k < end && At(k).IsName() && !Keyword(k))
                table.alias = k++;
            if (IsWord(k, end, "ON"))
                table.on = k;
            while (k < end && !IsSymbol(k, end, ",") && !IsJoinWord(k, end))
                k = Skip(k);
            table.stop = k;
            tables.push_back(table);
        }
        return tables;
    }

    // UPDATE [TOP (n)] target SET ... FROM tables [WHERE ...] with the target among the tables
    // (by name or alias): the target updated under its alias with the other tables as SQLite's
    // FROM, the ON conditions that joined the target moved into the WHERE; a SET column's
    // qualifier dropped. UPDATE TOP (n) with a LIMIT. Any other UPDATE as it stands.
    std::string Update(size_t i, size_t end) const {
        RowLimit rows;
        size_t k = i + 1;
        if (IsWord(k, end, "TOP"))
            k = WriteTop(k, end, rows);
        RowCountLimit(rows);
        const size_t target = k;
        size_t last = k;
        if (k < end && At(k).IsName() && !Keyword(k))
            NameChain(k, end, last);
        const size_t set = last + 1;
        size_t from = set + 1;
        while (from < end && !IsWord(from, end, "FROM") && !IsWord(from, end, "WHERE"))
            from = Skip(from);
        if (!IsWord(set, end, "SET") || (!IsWord(from, end, "FROM") && rows.count.empty()))
            return Range(i, end);
        size_t where = from;
        while (where < end && !IsWord(where, end, "WHERE"))
            where = Skip(where);
        std::string out = Lead(i) + "UPDATE";
        std::vector<std::string> conditions;
        std::string tables_text;
        std::string target_text; // the updated table and its alias
        std::string target_row;  // the updated row's rowid
        if (!IsWord(from, end, "FROM")) {
            target_text = Range(target, set);
            target_row = ChainOutput(NameChain(target, end, last)) + ".rowid";
        } else {
            size_t target_part = last;
            const std::string name = NameOf(At(LastPart(target, end, target_part)));
            std::vector<FromTable> tables = FromTables(from + 1, where);
            if (tables.empty())
                Refuse("UPDATE ... FROM with a table list other than names joined by ON");
            size_t found = tables.size();
            for (size_t t = 0; t < tables.size() && found == tables.size(); ++t) {
                size_t part_last = tables[t].last;
                const bool named =
                    tables[t].alias != kNoItem
                        ? SameName(NameOf(At(tables[t].alias)), name)
                        : SameName(NameOf(At(LastPart(tables[t].begin, end, part_last))), name);
                if (named)
                    found = t;
            }
            if (found == tables.size()) {
                target_text = Range(target, set);
                target_row = ChainOutput(NameChain(target, end, last)) + ".rowid";
                tables_text = Range(from + 1, where);
            } else if (tables[found].outer ||
                       (found == 0 && tables.size() > 1 && tables[1].outer)) {
                // An outer join of the updated table: the join as a query of the other
                // table's rows beside the updated rows' rowids, under the other table's name.
                if (tables.size() != 2)
                    Refuse("UPDATE ... FROM with an outer join of the updated table among more "
                           "than two tables");
                const FromTable& own = tables[found];
                const FromTable& other = tables[1 - found];
                target_text = " " + ChainOutput(NameChain(own.begin, end, last));
                target_row = NameText(At(own.alias != kNoItem ? own.alias : own.last)) + ".rowid";
                if (own.alias != kNoItem)
                    target_text += " AS " + NameText(At(own.alias));
                const std::string other_name =
                    NameText(At(other.alias != kNoItem ? other.alias : other.last));
                tables_text = " (SELECT " + target_row + " AS vtl_rowid, " + other_name +
                              ".* FROM" + Range(from + 1, where) + ") AS " + other_name;
                conditions.push_back(target_row + " = " + other_name + ".vtl_rowid");
            } else {
                const FromTable& own = tables[found];
                target_text = " " + ChainOutput(NameChain(own.begin, end, last));
                target_row = NameText(At(own.alias != kNoItem ? own.alias : own.last)) + ".rowid";
                if (own.alias != kNoItem)
                    target_text += " AS " + NameText(At(own.alias));
                const auto move_on = [&](const FromTable& table) {
                    if (table.on != kNoItem)
                        conditions.push_back(Range(table.on + 1, table.stop));
                };
                move_on(own);
                bool first = true;
                for (size_t t = 0; t < tables.size(); ++t) {
                    if (t == found)
                        continue;
                    if (first) {
                        move_on(tables[t]);
                        tables_text +=
                            Range(tables[t].begin,
                                  tables[t].on != kNoItem ? tables[t].on : tables[t].stop);
                        first = false;
                        continue;
                    }
                    tables_text += tables[t].join == kNoItem ? "," : "";
                    tables_text +=
                        Range(tables[t].join == kNoItem ? tables[t].begin : tables[t].join,
                              tables[t].stop);
                }
            }
        }
        out += target_text + " SET";
        bool first_assignment = true;
        for (const auto& [begin, stop] : Split(set + 1, from)) {
            if (!first_assignment)
                out += ",";
            first_assignment = false;
            size_t column_last = begin;
            const size_t column =
                begin < stop && At(begin).IsName() ? LastPart(begin, stop, column_last) : begin;
            out += " " + Range(column == kNoItem ? begin : column, stop);
        }
        if (!tables_text.empty())
            out += " FROM" + tables_text;
        if (where < end)
            conditions.push_back(Range(where + 1, end));
        std::string condition_text;
        for (size_t c = 0; c < conditions.size(); ++c)
            condition_text += (c ? " AND (" : " WHERE (") + conditions[c] + ")";
        out += condition_text;
        return out + WriteLimit(rows, "SELECT DISTINCT " + target_row + " FROM" + target_text +
                                          (tables_text.empty() ? "" : "," + tables_text) +
                                          condition_text);
    }

    // OPTION(FAST n) asks to return the first rows fast; SQLite needs no such hint.
    void QueryHint(size_t open) const {
        const size_t close = Match(open);
        if (close == open + 3 && IsWord(open + 1, close, "FAST") &&
            At(open + 2).kind == TokenKind::Number)
            return;
        std::string hint = "OPTION(";
        for (size_t i = open + 1; i < close; ++i)
            hint += (i > open + 1 ? " " : "") + std::string(At(i).text);
        Refuse(hint + ")");
    }

    // An operand with its + - & | chain: term (op term)*. result is a new operand.
    size_t Chain(size_t i, size_t end, Operand& result) const {
        i = Term(i, end, result);
        if (!IsChainOperator(i, end))
            return i; // a term alone, as it is
        std::vector<Operand> terms;
        terms.push_back(std::move(result));
        std::vector<size_t> operators;
        while (IsChainOperator(i, end)) {
            if (At(i).Is("^"))
                Refuse("'^' (exclusive or)");
            operators.push_back(i);
            terms.emplace_back();
            i = Term(i + 1, end, terms.back());
        }
        result = Combine(std::move(terms), operators);
        return i;
    }

    // Item i is an operator of a chain with an operand behind it.
    bool IsChainOperator(size_t i, size_t end) const {
        return i < end && At(i).kind == TokenKind::Symbol &&
               (At(i).Is("+") || At(i).Is("-") || At(i).Is("&") || At(i).Is("|") ||
                At(i).Is("^")) &&
               StartsOperand(i + 1, end);
    }

    // The terms joined by the operators between them (at least one).
    Operand Combine(std::vector<Operand> terms, const std::vector<size_t>& operators) const {
        const auto bitwise = [this](size_t op) { return At(op).Is("&") || At(op).Is("|"); };
        const bool only_bitwise = std::all_of(operators.begin(), operators.end(), bitwise);
        const bool only_numbers = std::none_of(operators.begin(), operators.end(), bitwise) &&
                                  std::all_of(terms.begin(), terms.end(), [](const Operand& t) {
                                      return t.type == Type::Number && !t.decimal;
                                  });
        const bool ints =
            !only_bitwise &&
            std::all_of(terms.begin(), terms.end(), [](const Operand& t) { return t.int_typed; });
        const bool int_column = ints && std::any_of(terms.begin(), terms.end(),
                                                    [](const Operand& t) { return t.int_column; });
        if (only_bitwise || only_numbers) {
            // SQLite reads these as the server does: the text stays as it was written.
            Operand chain = std::move(terms[0]);
            for (size_t k = 0; k < operators.size(); ++k) {
                chain.body += Lead(operators[k]);
                chain.body += At(operators[k]).text;
                chain.body += terms[k + 1].lead;
                chain.body += terms[k + 1].body;
            }
            chain.type = Type::Number;
            chain.composite = true;
            // A sum of ints is an int on the server, which fails beyond its range.
            chain.int_typed = ints;
            chain.int_column = int_column;
            if (int_column) {
                chain.body = IntChecked(chain.body);
                chain.composite = false;
            }
            return chain;
        }
        Operand chain = std::move(terms[0]);
        for (size_t k = 0; k < operators.size(); ++k)
            chain = Apply(chain, At(operators[k]), terms[k + 1]);
        return chain;
    }

    static Operand Apply(const Operand& a, const Token& op, const Operand& b) {
        Operand r;
        r.lead = a.lead;
        const auto texts = [](Type x, Type y) {
            return (x == Type::Text || x == Type::Null) && (y == Type::Text || y == Type::Null);
        };
        const auto call = [&](const char* function, const Operand& x, const Operand& y,
                              const char* extra, Type type) {
            r.body = std::string(function) + "(" + x.body + ", " + y.body + extra + ")";
            r.type = type;
        };
        if (op.Is("&") || op.Is("|")) {
            r.body =
                "(" + Parenthesized(a) + " " + std::string(op.text) + " " + Parenthesized(b) + ")";
            r.type = Type::Number;
        } else if (op.Is("+") && texts(a.type, b.type)) {
            r.body = (a.concatenation ? a.body : Parenthesized(a)) + " || " + Parenthesized(b);
            r.type = Type::Text;
            r.composite = r.concatenation = true;
        } else if (a.type == Type::Datetime) {
            call("vtl_date_add", a, b, op.Is("+") ? ", 1" : ", -1", Type::Datetime);
        } else if (op.Is("+") && b.type == Type::Datetime) {
            call("vtl_date_add", b, a, ", 1", Type::Datetime);
        } else if (a.type == Type::Number && b.type == Type::Number && !a.decimal && !b.decimal) {
            // A decimal literal goes to vtl_add, exact beside an integer beyond a float's digits.
            r.body = Parenthesized(a) + " " + std::string(op.text) + " " + Parenthesized(b);
            r.type = Type::Number;
            r.composite = true;
            r.int_typed = a.int_typed && b.int_typed;
            r.int_column = r.int_typed && (a.int_column || b.int_column);
            if (r.int_column) {
                r.body = IntChecked(r.body);
                r.composite = false;
            }
        } else {
            call(op.Is("+") ? "vtl_add" : "vtl_subtract", a, b, "", Type::Unknown);
        }
        return r;
    }

    // result as the first argument of a call of the function and right as the second, written as
    // second (with the blanks before it): a number where both are numbers, of the server's int
    // where both are, no literal, and no operator at its top level.
    static void WrapInCall(const char* function, const Operand& right, const std::string& second,
                           bool ints, bool int_column, Operand& result) {
        result.body = std::string(function) + "(" + result.body + "," + second + ")";
        result.type = result.type == Type::Number && right.type == Type::Number ? Type::Number
                                                                                : Type::Unknown;
        result.composite = false;
        result.concatenation = false;
        result.integer = result.decimal = result.small = false;
        result.int_typed = ints;
        result.int_column = int_column;
    }

    // unary* primary (* / % unary* primary)*
    size_t Term(size_t i, size_t end, Operand& result) const {
        i = Unary(i, end, result);
        while (i < end && At(i).kind == TokenKind::Symbol &&
               (At(i).Is("*") || At(i).Is("/") || At(i).Is("%")) && StartsOperand(i + 1, end)) {
            Operand right;
            const size_t op = i;
            i = Unary(i + 1, end, right);
            // A product or quotient of ints is an int on the server, which fails beyond its range.
            const bool ints = result.int_typed && right.int_typed;
            const bool int_column = ints && (result.int_column || right.int_column);
            if (At(op).Is("*") && !result.small && !right.small) {
                // A product is exact on the server where an integer beyond a float's digits
                // meets a decimal; a small integer literal keeps SQLite's product exact.
                WrapInCall("vtl_multiply", right, Lead(op) + std::string(right.lead) + right.body,
                           ints, int_column, result);
                if (int_column)
                    result.body = IntChecked(result.body);
                continue;
            }
            if (At(op).Is("/") && (result.exact || right.exact)) {
                // A decimal the engine holds as an integer divides with its fraction.
                const bool checked = !(i == op + 2 && At(op + 1).kind == TokenKind::Number &&
                                       IsNonZeroNumberLiteral(At(op + 1).text));
                result.body = "vtl_divide(" + result.body + "," + Lead(op) +
                              std::string(right.lead) +
                              (checked ? "vtl_divisor(" + right.body + ")" : right.body) + ", 1)";
                result.type = Type::Number;
                result.composite = result.concatenation = false;
                result.integer = result.decimal = result.small = false;
                result.int_typed = result.int_column = false;
                result.exact = true;
                continue;
            }
            const bool exact_division =
                result.decimal || right.decimal || (!result.small && !right.small);
            result.decimal = result.small = false;
            const bool integers = result.integer && right.integer && i == op + 2 &&
                                  IsNonZeroNumberLiteral(At(op + 1).text);
            if (At(op).Is("%") && !integers) {
                // The server keeps a divisor's fraction (7 % 1.5 is 1.0) and fails at zero.
                WrapInCall("vtl_mod", right, Lead(op) + std::string(right.lead) + right.body, ints,
                           int_column, result);
                continue;
            }
            // SQLite divides by zero to NULL; the server fails the statement.
            const bool checked =
                !At(op).Is("*") && !(i == op + 2 && At(op + 1).kind == TokenKind::Number &&
                                     IsNonZeroNumberLiteral(At(op + 1).text));
            if (At(op).Is("/") && exact_division) {
                // Exact where an integer beyond a float's digits meets a decimal; a small integer
                // literal keeps SQLite's quotient as the server's.
                WrapInCall("vtl_divide", right,
                           Lead(op) + std::string(right.lead) +
                               (checked ? "vtl_divisor(" + right.body + ")" : right.body),
                           ints, int_column, result);
                continue;
            }
            result.body += Lead(op);
            result.body += At(op).text;
            result.body += right.lead;
            if (checked)
                result.body += "vtl_divisor(";
            result.body += right.body;
            if (checked)
                result.body += ')';
            result.type = result.type == Type::Number && right.type == Type::Number ? Type::Number
                                                                                    : Type::Unknown;
            result.composite = true;
            result.concatenation = false;
            result.integer = false;
            // A product of ints is an int on the server, which fails beyond its range.
            result.int_typed = ints;
            result.int_column = int_column;
            if (int_column && At(op).Is("*")) {
                result.body = IntChecked(result.body);
                result.composite = false;
            }
        }
        return i;
    }

    size_t Unary(size_t i, size_t end, Operand& result) const {
        const Token& token = At(i);
        if (token.kind == TokenKind::Symbol && !token.Is("(")) {
            Operand inner;
            const size_t next = Unary(i + 1, end, inner);
            result.lead = Lead(i);
            result.body = token.text;
            result.body += inner.lead;
            result.body += inner.body;
            result.type =
                token.Is("~") || inner.type == Type::Number ? Type::Number : Type::Unknown;
            result.composite = inner.composite;
            result.int_typed = inner.int_typed && (token.Is("-") || token.Is("+"));
            result.int_column = result.int_typed && inner.int_column;
            result.decimal = inner.decimal && !token.Is("~");
            result.small = inner.small && !token.Is("~");
            return next;
        }
        size_t next = i;
        result = Primary(i, end, next);
        ConvertCompared(i, next, result); // a term of arithmetic beside a number
        return next;
    }

    Operand Primary(size_t i, size_t end, size_t& next) const {
        const Item& item = ItemAt(i);
        const Token& token = item.token;
        Operand result;
        result.lead = item.lead;
        next = i + 1;
        switch (token.kind) {
        case TokenKind::Number:
            result.body = token.text;
            result.type = Type::Number;
            result.integer = token.text.find_first_not_of("0123456789") == std::string_view::npos;
            result.int_typed = result.integer && IsIntLiteral(token.text);
            result.decimal = token.text.find('.') != std::string_view::npos &&
                             token.text.find_first_of("eE") == std::string_view::npos;
            result.small = result.integer && token.text.size() <= 15;
            return result;
        case TokenKind::String:
        case TokenKind::NationalString: {
            const std::string_view literal =
                token.kind == TokenKind::String ? token.text : token.text.substr(1);
            result.type = Type::Text;
            const std::string& typed = m_typed_literals[i];
            if (typed.empty()) {
                result.body = literal;
                return result;
            }
            constexpr std::string_view kFunction = "vtl_typed_literal(";
            result.body.reserve(kFunction.size() + literal.size() + typed.size() + 1);
            result.body = kFunction;
            result.body += literal;
            result.body += typed;
            result.body += ')';
            return result;
        }
        case TokenKind::SystemVariable:
            if (SameName(token.text, "@@IDENTITY")) {
                result.body = "vtl_last_identity()";
                result.type = Type::Number;
                return result;
            }
            if (!SameName(token.text, "@@SPID"))
                Refuse(std::string(token.text));
            result.body = "spid()";
            result.type = Type::Number;
            return result;
        case TokenKind::Marker:
        case TokenKind::Variable:
            result.body = token.text;
            return result;
        default:
            break;
        }
        if (token.Is("(")) {
            next = item.match + 1;
            Operand inner;
            result.body = '(';
            if (!IsWord(i + 1, item.match, "SELECT") && StartsOperand(i + 1, item.match) &&
                Chain(i + 1, item.match, inner) == item.match) {
                ConvertCompared(i + 1, item.match, inner); // the one value of an IN list
                result.body += inner.lead;
                result.body += inner.body;
                result.type = inner.type;
                result.int_typed = inner.int_typed;
                result.int_column = inner.int_column;
                result.exact = inner.exact;
            } else {
                AppendRange(i + 1, item.match, result.body);
                result.exact =
                    IsWord(i + 1, item.match, "SELECT") && SelectsExact(i + 1, item.match);
            }
            result.body += Lead(item.match);
            result.body += ')';
            return result;
        }
        if (token.Is("NULL")) {
            result.body = token.text;
            result.type = Type::Null;
            return result;
        }
        if (token.Is("CASE")) {
            const size_t k = CaseEnd(i, end);
            if (k >= end)
                throw ServerError(ErrorKind::Syntax, "Incorrect syntax near 'CASE'.", 102);
            result.body = token.text;
            AppendRange(i + 1, k, result.body);
            result.body += Lead(k);
            result.body += At(k).text;
            next = k + 1;
            return result;
        }
        if (token.Is("CURRENT_TIMESTAMP")) {
            result.body = "getdate()";
            result.type = Type::Datetime;
            return result;
        }
        if (token.kind == TokenKind::Word && IsSymbol(i + 1, end, "("))
            return FunctionCall(i, next);
        size_t last = i;
        // A name without a dot behind it is one part, as it stands.
        result.body =
            IsSymbol(i + 1, end, ".") ? ChainOutput(NameChain(i, end, last)) : NameText(token);
        result.column = true;
        next = last + 1;
        if (m_types && m_column_kinds[i] == ColumnKind::Int) {
            result.type = Type::Number;
            result.integer = result.int_typed = result.int_column = true;
        } else if (m_types && m_column_kinds[i] == ColumnKind::Exact) {
            result.type = Type::Number;
            result.exact = true;
        }
        if (IsSymbol(next, end, ".") && IsSymbol(next + 1, end, "*")) { // t.*
            result.body += ".*";
            next += 2;
        }
        return result;
    }

    // The text of the type of CAST or CONVERT, without blanks: "varchar(20)".
    std::string TypeText(size_t begin, size_t end) const {
        std::string text;
        for (size_t i = begin; i < end; ++i)
            text += At(i).text;
        return text;
    }

    Operand FunctionCall(size_t i, size_t& next) const {
        const Token& name = At(i);
        const std::string_view function_name = name.text;
        const size_t open = i + 1;
        const size_t close = Match(open);
        next = close + 1;
        Operand result;
        result.lead = Lead(i);
        const std::string close_text = Lead(close) + ")";
        const auto arg = [&](const std::pair<size_t, size_t>& range) {
            return Range(range.first, range.second);
        };
        if (SameName(function_name, "CAST")) {
            size_t as = open + 1;
            while (as < close && !IsWord(as, close, "AS"))
                as = Skip(as);
            if (as >= close || as + 1 >= close)
                Refuse("CAST without AS and a data type");
            const std::string type = TypeText(as + 1, as + 2);
            result.type = TypeOfTypeName(type);
            result.integer = IsIntegerTypeName(type);
            if (SameName(type, "datetime"))
                result.body = "vtl_datetime(" + Range(open + 1, as) + close_text;
            else if (SameName(type, "smalldatetime"))
                result.body = "vtl_convert('smalldatetime'," + Range(open + 1, as) + close_text;
            else if (IsOneOf(type,
                             {"int", "integer", "bigint", "smallint", "tinyint", "decimal",
                              "numeric", "float", "real", "char", "varchar", "nchar", "nvarchar"}))
                // Converted as the server converts, not as SQLite reads a number's beginning or
                // keeps a text longer than the type.
                result.body = "vtl_convert(" + StringLiteral(TypeText(as + 1, close)) + "," +
                              Range(open + 1, as) + close_text;
            else
                result.body = std::string(name.text) + Lead(open) + "(" + Range(open + 1, as) +
                              Lead(as) + std::string(At(as).text) + Range(as + 1, close) +
                              close_text;
            return result;
        }
        if (SameName(function_name, "CONVERT")) {
            const auto args = Split(open + 1, close);
            if (args.size() < 2 || args.size() > 3 || At(args[0].first).kind != TokenKind::Word)
                Refuse("CONVERT without a data type");
            const std::string type = TypeText(args[0].first, args[0].second);
            result.type = TypeOfTypeName(TypeText(args[0].first, args[0].first + 1));
            result.integer = IsIntegerTypeName(TypeText(args[0].first, args[0].first + 1));
            result.body = "vtl_convert(" + StringLiteral(type) + "," + arg(args[1]) +
                          (args.size() == 3 ? "," + arg(args[2]) : std::string()) + close_text;
            return result;
        }
        if (SameName(function_name, "CHAR")) {
            result.type = Type::Text;
            if (close == open + 2 && At(open + 1).kind == TokenKind::Number &&
                At(open + 1).text.find_first_not_of("0123456789") == std::string_view::npos &&
                At(open + 1).text.size() <= 5) {
                const int code = std::stoi(std::string(At(open + 1).text));
                if (code > 255) {
                    result.body = "NULL";
                    result.type = Type::Null;
                    return result;
                }
                // A NUL cannot stand in a statement text; the function makes it.
                if (code > 0) {
                    result.body = StringLiteral(
                        platform::com::AnsiToUtf8(std::string(1, static_cast<char>(code))));
                    return result;
                }
            }
            result.body = "vtl_char(" + Range(open + 1, close) + close_text;
            return result;
        }
        const bool add = SameName(function_name, "DATEADD");
        if (add || SameName(function_name, "DATEDIFF")) {
            const auto args = Split(open + 1, close);
            if (args.size() != 3 || args[0].second != args[0].first + 1 ||
                At(args[0].first).kind != TokenKind::Word)
                Refuse(std::string(function_name) + " without a datepart");
            result.body = std::string(add ? "dateadd(" : "datediff(") +
                          StringLiteral(At(args[0].first).text) + "," + arg(args[1]) + "," +
                          arg(args[2]) + close_text;
            result.type = add ? Type::Datetime : Type::Number;
            return result;
        }
        if (SameName(function_name, "DATALENGTH") && IsNationalText(open + 1, close)) {
            // Two bytes for each character of a national (UTF-16) value.
            result.type = Type::Number;
            result.body = "datalength(" + Range(open + 1, close) + ", 2" + close_text;
            return result;
        }
        if (IsOneOf(function_name, {"LEFT", "RIGHT"})) {
            // The first or last n characters (all of a shorter text).
            const auto args = Split(open + 1, close);
            if (args.size() != 2)
                throw ServerError(ErrorKind::Syntax,
                                  "The " + LowerCase1252(std::string(function_name)) +
                                      " function requires 2 argument(s).",
                                  174);
            const std::string text = arg(args[0]);
            const std::string count = arg(args[1]);
            result.type = Type::Text;
            result.body = SameName(function_name, "LEFT")
                              ? "substr(" + text + ", 1, " + count + close_text
                              : "substr(" + text + ", max(length(" + text + ") - (" + count +
                                    ") + 1, 1)" + close_text;
            return result;
        }
        if (IsOneOf(function_name, {"YEAR", "MONTH", "DAY"})) {
            // The part of the time as the server converts the argument to a datetime.
            const char* part = SameName(function_name, "YEAR")    ? "1, 4"
                               : SameName(function_name, "MONTH") ? "6, 2"
                                                                  : "9, 2";
            result.type = Type::Number;
            result.integer = result.int_typed = true;
            result.body = "CAST(substr(vtl_datetime(" + Range(open + 1, close) + "), " + part +
                          ") AS INTEGER" + close_text;
            return result;
        }
        if (IsOneOf(function_name, {"DATEPART", "DATENAME"}))
            Refuse(std::string(function_name) + "(datepart, ...)");
        if (IsOneOf(function_name, {"MIN", "MAX"})) {
            // A text that is no column is compared under the default collation.
            Operand value;
            if (StartsOperand(open + 1, close) && Chain(open + 1, close, value) == close &&
                CollationOf(value) == Collation::Default) {
                result.body = std::string(name.text) + Lead(open) + "(" + std::string(value.lead);
                AppendCollated(value, result.body);
                result.body += close_text;
                return result;
            }
        }
        std::string_view function = name.text;
        if (SameName(function_name, "ISNULL"))
            function = "ifnull"; // ISNULL is an operator in SQLite
        else if (SameName(function_name, "ROUND") && Split(open + 1, close).size() >= 2)
            function = "vtl_round"; // half away from zero as the server rounds a decimal
        else if (SameName(function_name, "NCHAR"))
            function = "char";
        if (m_types && close > open + 1 && m_column_kinds[open + 1] == ColumnKind::Int &&
            IsOneOf(function_name, {"SUM", "AVG"})) {
            size_t column = kNoItem;
            size_t qualifier = kNoItem;
            size_t last = open + 1;
            if (ColumnAt(open + 1, open + 1, close, column, qualifier, last) && last + 1 == close) {
                // The server sums an int column as an int, failing beyond its range, and
                // divides that sum by the count as ints for the average (1 and 2 give 1).
                std::string argument;
                AppendRange(open + 1, close, argument);
                result.body = IntChecked("sum(" + argument + ")");
                if (SameName(function_name, "AVG"))
                    result.body = "(" + result.body + " / count(" + argument + "))";
                result.type = Type::Number;
                result.integer = result.int_typed = result.int_column = true;
                return result;
            }
        }
        result.type = ResultTypeOf(function_name);
        // The sum of decimals is a decimal, which divides with its fraction.
        result.exact = IsOneOf(function_name, {"SUM", "AVG"}) && IsExactColumn(open + 1, close);
        result.body = function;
        result.body += Lead(open);
        result.body += '(';
        AppendRange(open + 1, close, result.body);
        result.body += close_text;
        return result;
    }

    // The items [begin, end) are a column of a decimal, numeric or money type alone.
    bool IsExactColumn(size_t begin, size_t end) const {
        size_t column = kNoItem;
        size_t qualifier = kNoItem;
        size_t last = begin;
        return m_types && begin < end && m_column_kinds[begin] == ColumnKind::Exact &&
               ColumnAt(begin, begin, end, column, qualifier, last) && last + 1 == end;
    }

    // The query SELECT [begin, end) selects one value of a decimal column, or the SUM or AVG of
    // one, from its tables.
    bool SelectsExact(size_t begin, size_t end) const {
        size_t from = begin + 1;
        while (from < end && !IsWord(from, end, "FROM"))
            from = Skip(from);
        if (from >= end)
            return false;
        if (IsExactColumn(begin + 1, from))
            return true;
        return begin + 3 < from &&
               (IsWord(begin + 1, end, "SUM") || IsWord(begin + 1, end, "AVG")) &&
               IsSymbol(begin + 2, end, "(") && Match(begin + 2) == from - 1 &&
               IsExactColumn(begin + 3, from - 1);
    }

    // The type of a function's result as far as its entry shows it without its arguments (the
    // numbers of those typed by their first argument among them).
    static Type ResultTypeOf(std::string_view function_name) {
        const FunctionResult* entry = FunctionResultOf(NumberDialect::MSSql, function_name);
        if (!entry)
            return Type::Unknown;
        switch (entry->rule) {
        case ResultRule::Text:
            return Type::Text;
        case ResultRule::Number:
            return Type::Number;
        case ResultRule::Datetime:
            return Type::Datetime;
        default:
            return IsOneOf(function_name, {"ABS", "ROUND", "FLOOR", "CEILING", "SUM", "AVG"})
                       ? Type::Number
                       : Type::Unknown;
        }
    }

    // Whether the operand [begin, end) is of a national character type, which the server holds
    // in two bytes a character: an N'' literal, a CAST or CONVERT to nchar, nvarchar or ntext, a
    // column declared with such a type (or sysname).
    bool IsNationalText(size_t begin, size_t end) const {
        const auto national = [](std::string_view type) {
            size_t length = 0;
            while (length < type.size() && type[length] != '(' && type[length] != ' ')
                ++length;
            return IsOneOf(type.substr(0, length), {"nchar", "nvarchar", "ntext", "sysname"});
        };
        if (begin >= end)
            return false;
        if (end == begin + 1 && At(begin).kind == TokenKind::NationalString)
            return true;
        if (At(begin).kind == TokenKind::Word && IsSymbol(begin + 1, end, "(") &&
            Match(begin + 1) + 1 == end) {
            if (SameName(At(begin).text, "CONVERT"))
                return begin + 2 < end && national(At(begin + 2).text);
            if (SameName(At(begin).text, "CAST")) {
                size_t as = begin + 2;
                while (as < end && !IsWord(as, end, "AS"))
                    as = Skip(as);
                return as + 1 < end && national(At(as + 1).text);
            }
            return false;
        }
        size_t column = kNoItem;
        size_t qualifier = kNoItem;
        size_t last = begin;
        if (!m_types || !ColumnAt(begin, begin, end, column, qualifier, last) || last + 1 != end)
            return false;
        const StatementTables tables = TablesOf(m_statement_begin, m_statement_end);
        std::vector<std::string> searched = tables.order;
        if (qualifier != kNoItem) {
            searched.clear();
            const std::string name = NameOf(At(qualifier));
            for (const auto& [item, table] : tables.names) {
                if (SameName(NameOf(At(item)), name))
                    searched = {table};
            }
        }
        const std::optional<std::string> declared =
            m_types->DeclaredType(searched, NameOf(At(column)));
        return declared && national(*declared);
    }

    bool IsCreateTable(size_t i, size_t end) const {
        return IsWord(i, end, "CREATE") && IsWord(i + 1, end, "TABLE") && i + 2 < end &&
               At(i + 2).IsName();
    }

    // CREATE TABLE name (columns ...): a character column without a collation of its own gets
    // COLLATE NOCASE, so that it compares as under the server's default collation. Column types
    // the server refuses are refused.
    std::string CreateTable(size_t i, size_t end) const {
        size_t last = i + 2;
        NameChain(i + 2, end, last);
        const size_t open = last + 1;
        if (!IsSymbol(open, end, "("))
            return Range(i, end);
        const size_t close = Match(open);
        std::string out = Range(i, open) + Lead(open) + "(";
        std::string triggers;
        bool first = true;
        std::vector<ColumnType> types;
        const auto definitions = Split(open + 1, close);
        const std::vector<std::string> keys = KeyColumns(*this, definitions);
        int unique_groups = 0;
        for (const auto& [begin, stop] : definitions) {
            if (!first)
                out += Lead(begin - 1) + ",";
            first = false;
            out += Column(begin, stop, IsKeyColumn(*this, begin, stop, keys));
            triggers += DigitTriggersOf(last, begin, stop) + IdentityOf(last, begin, stop) +
                        OneNullOf(last, begin, stop, unique_groups);
            NoteType(begin, stop, types);
        }
        CheckMSSqlColumnTypes(NameOf(At(last)), types);
        return out + Lead(close) + ")" + Range(close + 1, end) + triggers;
    }

    // Adds the type of the column defined by [begin, end), if it is a column, to types.
    void NoteType(size_t begin, size_t end, std::vector<ColumnType>& types) const {
        const size_t type = TypeItem(begin, end);
        if (type == kNoItem)
            return;
        ColumnType column{NameOf(At(begin)), At(type).text, {}, true};
        column.plain = Sizes(type, TypeEnd(type, end), column.sizes);
        types.push_back(std::move(column));
    }

    // The last item of the table's name of the ALTER TABLE statement at i; kNoItem for another
    // statement.
    size_t AlteredTable(size_t i, size_t end) const {
        if (!IsWord(i, end, "ALTER") || !IsWord(i + 1, end, "TABLE") || i + 2 >= end ||
            !At(i + 2).IsName())
            return kNoItem;
        size_t last = i + 2;
        NameChain(i + 2, end, last);
        return last;
    }

    bool IsAlterTableAdd(size_t i, size_t end) const {
        const size_t last = AlteredTable(i, end);
        return last != kNoItem && IsWord(last + 1, end, "ADD");
    }

    // For a UNIQUE column or table constraint UNIQUE (columns) in [begin, end) of the table
    // named at item table: the index that lets the columns hold NULL in one row only, as the
    // server compares NULL with NULL in a unique constraint; groups counts the indexes so far.
    std::string OneNullOf(size_t table, size_t begin, size_t end, int& groups) const {
        std::vector<std::string> columns;
        size_t k = begin;
        if (IsWord(k, end, "CONSTRAINT"))
            k += 2;
        if (IsWord(k, end, "UNIQUE")) {
            size_t open = k + 1;
            while (open < end && !IsSymbol(open, end, "("))
                ++open;
            if (open < end)
                for (const auto& [first, last] : Split(open + 1, Match(open))) {
                    if (first < last && At(first).IsName())
                        columns.push_back(NameText(At(first)));
                }
        } else if (TypeItem(begin, end) != kNoItem) {
            for (size_t u = begin + 1; u < end; u = Skip(u)) {
                if (IsWord(u, end, "UNIQUE"))
                    columns.push_back(NameText(At(begin)));
            }
        }
        if (columns.empty())
            return std::string();
        return OneNullIndex("vtl_unique_null_" + NameOf(At(table)) + "." + std::to_string(++groups),
                            NameText(At(table)), columns, std::string());
    }

    // The index named index on the columns of table that holds the rows with a NULL among the
    // columns (and that meet the filter, when there is one) unique with NULL as one value.
    static std::string OneNullIndex(const std::string& index, const std::string& table,
                                    const std::vector<std::string>& columns,
                                    const std::string& filter) {
        std::string keys;
        std::string any_null;
        for (const std::string& column : columns) {
            keys += (keys.empty() ? "" : ", ") + column + " IS NULL, ifnull(" + column +
                    ", 0) COLLATE NOCASE";
            any_null += (any_null.empty() ? "" : " OR ") + column + " IS NULL";
        }
        return ";CREATE UNIQUE INDEX " + QuotedName(index) + " ON " + table + " (" + keys +
               ") WHERE (" + any_null + ")" + (filter.empty() ? "" : " AND (" + filter + ")");
    }

    // DROP INDEX table.index [, ...] and DROP INDEX index ON table [, ...]: each index and the
    // index beside it that a unique index holds NULL with; empty for another statement.
    std::string DropIndex(size_t i, size_t end) const {
        if (!IsWord(i, end, "DROP") || !IsWord(i + 1, end, "INDEX"))
            return std::string();
        std::string out;
        for (const auto& [begin, stop] : Split(i + 2, end)) {
            if (begin >= stop || !At(begin).IsName())
                return std::string();
            size_t last = begin;
            std::vector<size_t> parts = NameChain(begin, stop, last);
            size_t table = kNoItem;
            size_t index = parts.back();
            if (last + 1 == stop && parts.size() >= 2) {
                table = parts[parts.size() - 2];
            } else if (parts.size() == 1 && IsWord(last + 1, stop, "ON") && last + 2 < stop &&
                       At(last + 2).IsName()) {
                size_t table_last = last + 2;
                table = LastPart(last + 2, stop, table_last);
                if (table_last + 1 != stop)
                    return std::string();
            }
            if (table == kNoItem || index == kNoItem)
                return std::string();
            out += (out.empty() ? Lead(i) : ";") + "DROP INDEX " + NameText(At(index)) +
                   ";DROP INDEX IF EXISTS " +
                   QuotedName("vtl_index_null_" + NameOf(At(table)) + "." + NameOf(At(index)));
        }
        return out;
    }

    // CREATE UNIQUE [CLUSTERED | NONCLUSTERED] INDEX name ON table (columns) [WHERE filter]:
    // the index, and beside it the index that lets its columns hold NULL in one row only, as the
    // server compares NULL with NULL in a unique index; empty for another statement.
    std::string CreateUniqueIndex(size_t i, size_t end) const {
        if (!IsWord(i, end, "CREATE") || !IsWord(i + 1, end, "UNIQUE"))
            return std::string();
        size_t k = i + 2;
        const bool clustered = IsWord(k, end, "CLUSTERED") || IsWord(k, end, "NONCLUSTERED");
        if (clustered)
            ++k; // SQLite keeps no clustered index
        if (!IsWord(k, end, "INDEX") || k + 1 >= end || !At(k + 1).IsName() ||
            !IsWord(k + 2, end, "ON") || k + 3 >= end || !At(k + 3).IsName())
            return std::string();
        const size_t index = k + 1;
        size_t last = k + 3;
        const std::vector<size_t> table = NameChain(k + 3, end, last);
        if (table.back() == kNoItem || !IsSymbol(last + 1, end, "("))
            return std::string();
        const size_t close = Match(last + 1);
        std::vector<std::string> columns;
        for (const auto& [first, stop] : Split(last + 2, close)) {
            if (first >= stop || !At(first).IsName())
                return std::string();
            columns.push_back(NameText(At(first)));
        }
        const std::string filter =
            IsWord(close + 1, end, "WHERE") ? Range(close + 2, end) : std::string();
        return Range(i, k - (clustered ? 1 : 0)) + Range(k, end) +
               OneNullIndex("vtl_index_null_" + NameOf(At(table.back())) + "." + NameOf(At(index)),
                            ChainOutput(table), columns, filter);
    }

    // The item of IDENTITY in the column defined by [begin, end); kNoItem when it has none.
    size_t IdentityItem(size_t begin, size_t end) const {
        for (size_t k = begin + 1; k < end; k = Skip(k)) {
            if (IsWord(k, end, "IDENTITY"))
                return k;
        }
        return kNoItem;
    }

    // The items [begin, end) of an identity column without IDENTITY[(seed, increment)] (at item
    // identity) and NOT NULL: the column takes no value of its own, its trigger gives it one.
    std::string IdentityFree(size_t begin, size_t end, size_t identity) const {
        std::string out;
        size_t from = begin;
        for (size_t k = begin; k < end;) {
            size_t skip_end = k;
            if (k == identity)
                skip_end = IsSymbol(k + 1, end, "(") ? Match(k + 1) + 1 : k + 1;
            else if (IsWord(k, end, "NOT") && IsWord(k + 1, end, "NULL"))
                skip_end = k + 2;
            if (skip_end == k) {
                k = Skip(k);
                continue;
            }
            out += Range(from, k);
            from = k = skip_end;
        }
        return out + Range(from, end);
    }

    // The identity of the column defined by [begin, end) of the table named at item table, as
    // the server serves it: its row in vtl_identity, a row inserted without a value gets the
    // next one, an explicit value is refused unless IDENTITY_INSERT is ON, the column is never
    // updated. Nothing for a column without IDENTITY.
    std::string IdentityOf(size_t table, size_t begin, size_t end) const {
        const size_t identity = IdentityItem(begin, end);
        if (identity == kNoItem)
            return std::string();
        std::string seed = "1";
        std::string increment = "1";
        if (IsSymbol(identity + 1, end, "(")) {
            const auto args = Split(identity + 2, Match(identity + 1));
            const auto number = [&](const std::pair<size_t, size_t>& arg) {
                std::string text;
                for (size_t k = arg.first; k < arg.second; ++k)
                    text += At(k).text;
                if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos)
                    Refuse("IDENTITY(seed, increment) other than of whole numbers");
                return text;
            };
            if (args.size() != 2)
                Refuse("IDENTITY other than IDENTITY or IDENTITY(seed, increment)");
            seed = number(args[0]);
            increment = number(args[1]);
        }
        const std::string name = NameText(At(table));
        const std::string literal = StringLiteral(NameOf(At(table)));
        const std::string column = NameText(At(begin));
        const std::string trigger = "\"vtl_identity_" + NameOf(At(table)) + "." + NameOf(At(begin));
        return ";CREATE TABLE IF NOT EXISTS vtl_identity (name TEXT PRIMARY KEY COLLATE NOCASE, "
               "seed INTEGER NOT NULL, increment INTEGER NOT NULL, last_value INTEGER)"
               ";INSERT OR REPLACE INTO vtl_identity VALUES (" +
               literal + ", " + seed + ", " + increment + ", NULL);SELECT vtl_identity_new(" +
               literal + ");CREATE TRIGGER " + trigger + "_given\" BEFORE INSERT ON " + name +
               " FOR EACH ROW WHEN NEW." + column +
               " IS NOT NULL BEGIN SELECT vtl_identity_given(" + literal + ", NEW." + column +
               "); END;CREATE TRIGGER " + trigger + "_made\" AFTER INSERT ON " + name +
               " FOR EACH ROW WHEN NEW." + column + " IS NULL BEGIN UPDATE " + name + " SET " +
               column + " = vtl_identity_next(" + literal + ") WHERE rowid = NEW.rowid; END" +
               ";CREATE TRIGGER " + trigger + "_kept\" BEFORE UPDATE OF " + column + " ON " + name +
               " FOR EACH ROW WHEN OLD." + column + " IS NOT NULL BEGIN SELECT vtl_identity_kept(" +
               StringLiteral(NameOf(At(begin))) + "); END";
    }

    // SET IDENTITY_INSERT table ON | OFF as vtl_identity_insert('table', 1 | 0); empty for
    // another statement.
    std::string IdentityInsert(size_t i, size_t end) const {
        if (!IsWord(i, end, "SET") || !IsWord(i + 1, end, "IDENTITY_INSERT") || i + 2 >= end ||
            !At(i + 2).IsName())
            return std::string();
        size_t last = i + 2;
        const size_t table = LastPart(i + 2, end, last);
        const bool on = IsWord(last + 1, end, "ON");
        if (table == kNoItem || last + 2 != end || (!on && !IsWord(last + 1, end, "OFF")))
            throw ServerError(ErrorKind::Syntax, "Incorrect syntax near 'IDENTITY_INSERT'.", 102);
        return Lead(i) + "SELECT vtl_identity_insert(" + StringLiteral(NameOf(At(table))) + ", " +
               (on ? "1" : "0") + ")";
    }

    // ALTER TABLE name ADD column [, column ...]: each column as one ALTER TABLE of its own (all
    // run as one statement), defined as a column of CREATE TABLE is. A list that adds a table
    // constraint, which SQLite cannot add, or that lacks a column is left as it is.
    std::string AlterTableAdd(size_t i, size_t end) const {
        const size_t last = AlteredTable(i, end);
        size_t first = last + 2;
        if (IsWord(first, end, "COLUMN"))
            ++first; // SQLite's spelling
        const auto columns = Split(first, end);
        for (const auto& [begin, stop] : columns) {
            if (begin == stop || IsTableConstraint(begin, stop))
                return Range(i, end);
        }
        if (columns.empty())
            return Range(i, end);
        const std::string head = Range(i, first);
        std::string out;
        std::vector<ColumnType> types;
        for (const auto& [begin, stop] : columns) {
            out += (out.empty() ? "" : ";") + head + (Lead(begin).empty() ? " " : "");
            // The server gives the rows the table has NULL in a column that may hold it, not
            // its DEFAULT, and checks the default where an insert uses it: its checks are
            // triggers, since SQLite checks a new column's constraints on the rows it has,
            // with the default.
            bool defaulted = false;
            bool not_null = false;
            for (size_t k = begin; k < stop; k = Skip(k)) {
                defaulted = defaulted || IsWord(k, stop, "DEFAULT");
                not_null = not_null || (IsWord(k, stop, "NOT") && IsWord(k + 1, stop, "NULL"));
            }
            const size_t type = TypeItem(begin, stop);
            if (defaulted && !not_null && type != kNoItem) {
                const std::string table = NameText(At(last));
                const std::string column = NameText(At(begin));
                out += Column(begin, stop, false, false) + ";UPDATE " + table + " SET " + column +
                       " = NULL" +
                       CheckTriggers(table, column,
                                     FitCheck("NEW." + column, type, TypeEnd(type, stop)));
            } else {
                out += Column(begin, stop);
            }
            out += DigitTriggersOf(last, begin, stop);
            NoteType(begin, stop, types);
        }
        CheckMSSqlColumnTypes(NameOf(At(last)), types);
        return out;
    }

    // The triggers that keep the values of the column defined by [begin, end) of the table
    // named at item table to its type: a numeric or decimal rounds to its scale, money to 4
    // decimals, an integer type cuts the fraction off, a bit is 1 for every number but 0, a
    // datetime or smalldatetime converts a number of days and rounds a time to its steps, a
    // char is padded with blanks, as the server converts a value to them.
    std::string DigitTriggersOf(size_t table, size_t begin, size_t end) const {
        const size_t type = TypeItem(begin, end);
        std::vector<long long> sizes;
        if (type == kNoItem || !Sizes(type, TypeEnd(type, end), sizes))
            return std::string();
        const std::string name = NameText(At(table));
        const std::string column = NameText(At(begin));
        const std::string_view type_name = At(type).text;
        if (IsOneOf(type_name, {"int", "integer", "smallint", "tinyint", "bigint"}))
            return DigitTriggers(name, column, DigitRule::Cut, 0);
        if (IsOneOf(type_name, {"datetime", "smalldatetime"}))
            return DateTimeTriggers(name, column, SameName(type_name, "smalldatetime"));
        if (IsOneOf(type_name, {"money", "smallmoney"}))
            return DigitTriggers(name, column, DigitRule::Round, 4);
        if (SameName(type_name, "bit"))
            return BitTriggers(name, column);
        if (IsOneOf(type_name, {"char", "nchar"}) && sizes.size() <= 1)
            return PaddingTriggers(name, column, sizes.empty() ? 1 : sizes[0]);
        if (IsOneOf(type_name, {"numeric", "decimal"}) && sizes.size() <= 2) {
            const long long scale = sizes.size() < 2 ? 0 : sizes[1];
            if (scale <= 38)
                return DigitTriggers(name, column, DigitRule::Round, static_cast<int>(scale));
        }
        return std::string();
    }

    // ALTER TABLE name DROP COLUMN column [, column ...]: the statements that drop the digit
    // triggers of those columns first, which SQLite requires; nothing for another statement.
    std::string DigitTriggersDropped(size_t i, size_t end) const {
        const size_t last = AlteredTable(i, end);
        if (last == kNoItem || !IsWord(last + 1, end, "DROP") || !IsWord(last + 2, end, "COLUMN"))
            return std::string();
        std::string drops;
        for (const auto& [begin, stop] : Split(last + 3, end)) {
            if (stop == begin + 1 && At(begin).IsName())
                drops += DropDigitTriggers(NameText(At(last)), NameText(At(begin)));
        }
        return drops;
    }

    bool IsTableConstraint(size_t begin, size_t end) const {
        static constexpr const char* kConstraints[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK",
                                                       "FOREIGN"};
        return std::any_of(std::begin(kConstraints), std::end(kConstraints),
                           [&](const char* w) { return IsWord(begin, end, w); });
    }

    // The item of the type of the column defined by [begin, end); kNoItem for a constraint.
    size_t TypeItem(size_t begin, size_t end) const {
        const size_t type = begin + 1;
        if (IsTableConstraint(begin, end) || type >= end || At(type).kind != TokenKind::Word)
            return kNoItem;
        return type;
    }

    // The item behind the type at item type and its sizes.
    size_t TypeEnd(size_t type, size_t end) const {
        return IsSymbol(type + 1, end, "(") ? Match(type + 1) + 1 : type + 1;
    }

    // The sizes of the type from item type to after; false when one is no plain number (MAX).
    bool Sizes(size_t type, size_t after, std::vector<long long>& sizes) const {
        if (after > type + 1) {
            for (const auto& [first, stop] : Split(type + 2, after - 1)) {
                if (stop != first + 1 || At(first).kind != TokenKind::Number ||
                    At(first).text.find_first_not_of("0123456789") != std::string_view::npos ||
                    At(first).text.size() > 9)
                    return false;
                sizes.push_back(std::stoll(std::string(At(first).text)));
            }
        }
        return true;
    }

    // A column definition as SQLite takes it; a column of the primary key (keyed) holds no NULL
    // and gets no key it was not given.
    std::string Column(size_t begin, size_t end, bool keyed = false, bool checked = true) const {
        const size_t type = TypeItem(begin, end);
        if (type == kNoItem)
            return Range(begin, end);
        const size_t after = TypeEnd(type, end);
        const std::string fit = checked ? FitCheck(NameText(At(begin)), type, after) : "";
        const size_t identity = IdentityItem(begin, end);
        const std::string key =
            keyed && identity == kNoItem ? KeyColumnRule(*this, begin, end) : std::string();
        bool collated = !IsCharacterType(At(type).text);
        for (size_t k = begin; k < end; k = Skip(k))
            collated = collated || IsWord(k, end, "COLLATE");
        const std::string definition =
            Range(begin, type) + TypeName(*this, type, keyed) + Range(type + 1, after) +
            (collated ? "" : " COLLATE NOCASE") +
            (identity == kNoItem ? Range(after, end) : IdentityFree(after, end, identity));
        return definition + key + fit;
    }

    // The check that refuses a value the column's type (from item type to after) cannot hold, as
    // the server refuses it: the length of a character type (1 when none is given), the
    // precision and scale of NUMERIC and DECIMAL (18 and 0 when none are given), the range of an
    // integer type, an infinity in float, real and double precision, a text in a number type.
    std::string FitCheck(const std::string& name, size_t type, size_t after) const {
        std::vector<long long> sizes;
        if (!Sizes(type, after, sizes))
            return std::string(); // MAX or no plain size
        const std::string type_name(At(type).text);
        if (IsOneOf(type_name, {"char", "varchar", "nchar", "nvarchar"}) && sizes.size() <= 1)
            return TextFitCheck(name, sizes.empty() ? 1 : sizes[0]);
        // A real (a float of up to 24 bits) holds 4-byte floats.
        if (SameName(type_name, "real") ||
            (SameName(type_name, "float") && sizes.size() == 1 && sizes[0] <= 24))
            return RangeFitCheck(name, "real", "-3.4028234663852886e38", "3.4028234663852886e38",
                                 -1) +
                   NumberTextCheck(name, "float");
        if (IsOneOf(type_name, {"float", "real", "double"}))
            return FloatFitCheck(name) + NumberTextCheck(name, "float");
        if (SameName(type_name, "money"))
            return RangeFitCheck(name, "money", "-922337203685477.5808", "922337203685477.5807",
                                 4) +
                   NumberTextCheck(name, "numeric");
        if (SameName(type_name, "smallmoney"))
            return RangeFitCheck(name, "smallmoney", "-214748.3648", "214748.3647", 4) +
                   NumberTextCheck(name, "numeric");
        if (SameName(type_name, "bit"))
            return NumberTextCheck(name, "bit");
        if (IsOneOf(type_name, {"int", "integer", "smallint", "tinyint", "bigint"})) {
            const std::string integer =
                SameName(type_name, "integer") ? "int" : LowerCase1252(type_name);
            return IntegerFitCheck(name, integer) + NumberTextCheck(name, integer);
        }
        if (IsOneOf(type_name, {"numeric", "decimal"}) && sizes.size() <= 2) {
            const long long precision = sizes.empty() ? 18 : sizes[0];
            const long long scale = sizes.size() < 2 ? 0 : sizes[1];
            if (precision >= 1 && precision <= 38 && scale <= precision)
                return NumberFitCheck(name, static_cast<int>(precision), static_cast<int>(scale)) +
                       NumberTextCheck(name, "numeric");
        }
        return std::string();
    }

    // A batch that begins with a name that no statement begins with, followed by nothing or by
    // arguments: the call of a procedure without EXEC.
    bool IsProcedureCall(size_t i, size_t end) const {
        const Token& token = At(i);
        const bool name = token.kind == TokenKind::BracketName ||
                          token.kind == TokenKind::QuotedName ||
                          (token.kind == TokenKind::Word && !IsKeyword(token) &&
                           !IsStatementWord(token) && !token.Is("NULL") && !token.Is("CASE"));
        if (!name)
            return false;
        size_t last = i;
        NameChain(i, end, last);
        return last + 1 >= end || (StartsOperand(last + 1, end) && !IsSymbol(last + 1, end, "("));
    }

    std::string ProcedureCall(size_t i, size_t end) const {
        size_t last = i;
        NameChain(i, end, last);
        std::string out = Lead(i) + "SELECT vtl_exec(" + StringLiteral(Original(i, last + 1));
        if (last + 1 >= end)
            return out + ")";
        for (const auto& [begin, stop] : Split(last + 1, end)) {
            if (begin == stop)
                throw ServerError(ErrorKind::Syntax, "Incorrect syntax near ','.", 102);
            if (IsSymbol(begin + 1, stop, "="))
                Refuse("named procedure arguments");
            const Token& token = At(begin);
            const bool word = stop == begin + 1 && token.kind == TokenKind::Word &&
                              !IsKeyword(token) && !token.Is("NULL");
            out += ", " + (word ? StringLiteral(std::string(token.text)) : Range(begin, stop));
        }
        return out + ")";
    }

    // The tables that a statement names (FROM and its list, JOIN, UPDATE, DELETE, INSERT INTO):
    // in their order with the table of INSERT INTO last (the columns of a SELECT that fills it
    // are its own), and by alias and by name, case ignored.
    struct StatementTables {
        std::vector<std::string> order;
        std::string into;
        // Each name and alias as its item and the table it stands for, in their order; of names
        // equal without case the last counts.
        std::vector<std::pair<size_t, std::string>> names;
    };

    StatementTables TablesOf(size_t i, size_t end) const {
        StatementTables tables;
        for (size_t k = i; k < end; ++k) {
            if (!Keyword(k))
                continue; // each word that introduces tables is a keyword
            const bool list = IsWord(k, end, "FROM");
            if (!(list || IsWord(k, end, "JOIN") || IsWord(k, end, "UPDATE") ||
                  IsWord(k, end, "INTO") ||
                  (IsWord(k, end, "DELETE") && !IsWord(k + 1, end, "FROM"))))
                continue;
            size_t name = k + 1;
            while (name < end && At(name).IsName() && !Keyword(name)) {
                size_t last = name;
                const size_t table_item = LastPart(name, end, last);
                if (table_item == kNoItem)
                    break;
                const std::string table = NameOf(At(table_item));
                if (IsWord(k, end, "INTO"))
                    tables.into = table;
                else
                    tables.order.push_back(table);
                tables.names.emplace_back(table_item, table);
                size_t alias = IsWord(last + 1, end, "AS") ? last + 2 : last + 1;
                if (alias < end && At(alias).IsName() && !Keyword(alias)) {
                    tables.names.emplace_back(alias, table);
                    last = alias;
                }
                if (!list || !IsSymbol(last + 1, end, ","))
                    break;
                name = last + 2;
            }
        }
        if (!tables.into.empty())
            tables.order.push_back(tables.into);
        return tables;
    }

    // A column reference that begins at item k (not a function, not inside a dotted name): the
    // items of its column and of its qualifier (kNoItem when none), and its last item.
    bool ColumnAt(size_t k, size_t begin, size_t end, size_t& column, size_t& qualifier,
                  size_t& last) const {
        if (k >= end || !At(k).IsName() || Keyword(k) || At(k).Is("NULL") ||
            (k > begin && IsSymbol(k - 1, end, ".")))
            return false;
        column = k;
        qualifier = kNoItem;
        last = k;
        for (size_t part = k; NextPart(end, last, part);) {
            qualifier = column;
            column = part;
        }
        return column != kNoItem && !IsSymbol(last + 1, end, "(") && !IsSymbol(last + 1, end, ".");
    }

    bool IsTextLiteral(size_t i, size_t end) const {
        return i < end &&
               (At(i).kind == TokenKind::String || At(i).kind == TokenKind::NationalString);
    }

    // The text literals of a statement that meet a column of its tables: an INSERT's VALUES of
    // the column, a comparison with the column (either side), the bounds of BETWEEN and the
    // items of IN behind it. Each is read at run time as the column's type reads it, so that a
    // datetime column compares and stores times, whatever spelling the literal has.
    // Notes the references to int columns (int, smallint, tinyint) that meet + - * or are all of
    // SUM's or AVG's argument: the server computes them as ints, which fail beyond the range.
    void NoteIntColumns(size_t i, size_t end) {
        if (!m_types)
            return;
        const auto arithmetic = [&](size_t k) {
            return k >= i && k < end && At(k).kind == TokenKind::Symbol &&
                   (At(k).Is("*") || At(k).Is("+") || At(k).Is("-"));
        };
        const auto division = [&](size_t k) {
            return k >= i && k < end && At(k).kind == TokenKind::Symbol &&
                   (At(k).Is("/") || At(k).Is("%"));
        };
        std::optional<StatementTables> tables;
        for (size_t k = i; k < end; ++k) {
            size_t column = kNoItem;
            size_t qualifier = kNoItem;
            size_t last = k;
            if (!ColumnAt(k, i, end, column, qualifier, last))
                continue;
            const bool aggregated = k >= i + 2 && IsSymbol(k - 1, end, "(") &&
                                    IsSymbol(last + 1, end, ")") &&
                                    (IsWord(k - 2, end, "SUM") || IsWord(k - 2, end, "AVG"));
            const bool divided = (k > i && division(k - 1)) || division(last + 1);
            if (!(aggregated || divided || (k > i && arithmetic(k - 1)) || arithmetic(last + 1))) {
                k = last;
                continue;
            }
            if (!tables)
                tables = TablesOf(i, end);
            std::vector<std::string> candidates;
            if (qualifier == kNoItem) {
                candidates = tables->order;
            } else {
                const std::string name = LowerCase1252(NameOf(At(qualifier)));
                for (const auto& [item, table] : tables->names) {
                    if (LowerCase1252(NameOf(At(item))) == name)
                        candidates = {table};
                }
            }
            if (candidates.empty())
                continue;
            const auto declared = m_types->DeclaredType(candidates, NameOf(At(column)));
            if (declared) {
                const std::string_view type = std::string_view(*declared).substr(
                    0, std::min(declared->find_first_of("( "), declared->size()));
                if (IsOneOf(type, {"int", "smallint", "tinyint"}) &&
                    (aggregated || (k > i && arithmetic(k - 1)) || arithmetic(last + 1)))
                    m_column_kinds[k] = ColumnKind::Int;
                else if (IsOneOf(type, {"decimal", "numeric", "money", "smallmoney"}))
                    m_column_kinds[k] = ColumnKind::Exact;
            }
            k = last;
        }
    }

    void NoteTypedLiterals(size_t i, size_t end) {
        // The statement's tables, looked for when a literal first meets a column, and their
        // names in order as a text literal ('T1,T2').
        std::optional<StatementTables> tables;
        std::string all;
        const auto statement_tables = [&]() -> const StatementTables& {
            if (!tables) {
                tables = TablesOf(i, end);
                std::string names;
                for (const std::string& table : tables->order) {
                    if (!names.empty())
                        names += ',';
                    names += table;
                }
                all = StringLiteral(names);
            }
            return *tables;
        };
        // The tables by name and alias in lower case, made when a qualifier is first looked up.
        std::optional<std::unordered_map<std::string, std::string>> by_name;
        const auto table_of = [&](const std::string& qualifier) -> const std::string& {
            if (!by_name) {
                by_name.emplace();
                for (const auto& [item, table] : tables->names)
                    (*by_name)[LowerCase1252(NameOf(At(item)))] = table;
            }
            const auto found = by_name->find(LowerCase1252(qualifier));
            return found == by_name->end() ? qualifier : found->second;
        };
        const auto note = [&](size_t literal, size_t qualifier, size_t column) {
            if (!IsTextLiteral(literal, end) || statement_tables().order.empty())
                return;
            const std::string qualifier_name =
                qualifier == kNoItem ? std::string() : NameOf(At(qualifier));
            const std::string column_name = StringLiteral(NameOf(At(column)));
            if (qualifier_name.empty())
                NoteTyped(literal, all, column_name);
            else
                NoteTyped(literal, StringLiteral(table_of(qualifier_name)), column_name);
        };
        if (IsWord(i, end, "INSERT") && !statement_tables().into.empty())
            NoteInsertedLiterals(tables->into, i, end);
        for (size_t k = i; k < end; ++k) {
            size_t column = kNoItem;
            size_t qualifier = kNoItem;
            size_t last = k;
            if (IsTextLiteral(k, end) && k + 1 < end && IsComparison(At(k + 1)) &&
                ColumnAt(k + 2, i, end, column, qualifier, last)) {
                note(k, qualifier, column);
                continue;
            }
            if (!ColumnAt(k, i, end, column, qualifier, last))
                continue;
            size_t next = last + 1;
            if (next < end && IsComparison(At(next))) {
                note(next + 1, qualifier, column);
                continue;
            }
            if (IsWord(next, end, "NOT"))
                ++next;
            if (IsWord(next, end, "BETWEEN")) {
                note(next + 1, qualifier, column);
                if (IsWord(next + 2, end, "AND"))
                    note(next + 3, qualifier, column);
            } else if (IsWord(next, end, "IN") && IsSymbol(next + 1, end, "(")) {
                for (const auto& [item, item_end] : Split(next + 2, Match(next + 1))) {
                    if (item_end == item + 1)
                        note(item, qualifier, column);
                }
            }
        }
    }

    // The literal at item literal is read as the column of the tables reads it: tables as a
    // text literal ('T1,T2', searched for the column in their order), column as SQL (its name as
    // a text, or its position from 0). A literal keeps the column it was noted with first.
    void NoteTyped(size_t literal, std::string_view tables, std::string_view column) {
        std::string& arguments = m_typed_literals[literal];
        if (!arguments.empty())
            return;
        arguments.reserve(tables.size() + column.size() + 4);
        arguments = ", ";
        arguments += tables;
        arguments += ", ";
        arguments += column;
    }

    // INSERT INTO table [(columns)] VALUES (values): each value that is a text literal alone,
    // for its column by name, or by position when the INSERT names none.
    void NoteInsertedLiterals(const std::string& table, size_t i, size_t end) {
        size_t values_word = i + 1;
        while (values_word < end && !IsWord(values_word, end, "VALUES"))
            values_word = Skip(values_word);
        if (!IsSymbol(values_word + 1, end, "("))
            return;
        std::vector<std::pair<size_t, size_t>> columns;
        if (IsSymbol(values_word - 1, end, ")"))
            for (size_t open = i + 1; open < values_word; open = Skip(open)) {
                if (IsSymbol(open, end, "(") && Match(open) == values_word - 1)
                    columns = Split(open + 1, values_word - 1);
            }
        const std::string tables = StringLiteral(table);
        const auto values = Split(values_word + 2, Match(values_word + 1));
        for (size_t j = 0; j < values.size(); ++j) {
            const auto [value, value_end] = values[j];
            if (value_end != value + 1 || !IsTextLiteral(value, end))
                continue;
            if (columns.empty()) {
                NoteTyped(value, tables, std::to_string(j));
                continue;
            }
            if (j >= columns.size())
                break;
            const auto [column, column_end] = columns[j];
            if (column_end == column + 1 && At(column).IsName())
                NoteTyped(value, tables, StringLiteral(NameOf(At(column))));
        }
    }

    // CREATE VIEW name ... keeps its creation text; DROP VIEW name [, name ...] forgets it.
    void NoteViewChange(size_t i, size_t end, std::vector<ViewTextChange>& changes) const {
        const bool create = IsWord(i, end, "CREATE");
        if (!(create || IsWord(i, end, "DROP")) || !IsWord(i + 1, end, "VIEW"))
            return;
        size_t k = i + 2;
        while (k < end && At(k).IsName()) {
            size_t last = k;
            const std::vector<size_t> parts = NameChain(k, end, last);
            if (parts.back() == kNoItem)
                return; // refused by the translation
            ViewTextChange change{NameOf(At(parts.back())), std::string()};
            if (create) {
                change.text = Original(i, end);
                changes.push_back(std::move(change));
                return;
            }
            changes.push_back(std::move(change));
            k = IsSymbol(last + 1, end, ",") ? last + 2 : end;
        }
    }

    // Whether each item is a keyword.
    std::vector<bool> m_keyword;
    // For each item that is a literal meeting a column, the arguments of vtl_typed_literal behind
    // the literal, ", 'tables', column"; empty for the other items.
    std::vector<std::string> m_typed_literals;
    // Per item, with the database's column types: at the first item of a reference to a column
    // in arithmetic or in SUM or AVG, whether it is of an int, smallint or tinyint type (Int) or
    // of a decimal, numeric or money type (Exact).
    enum class ColumnKind : unsigned char { None, Int, Exact };
    std::vector<ColumnKind> m_column_kinds;
    // The connected database's column types (none: comparisons stay as written) and the
    // comparisons typed by them.
    const ColumnTypes* m_types;
    std::string_view m_marker_kinds; // of the values bound to the ? markers (MarkerKinds)
    ComparisonTyping m_typing;
    long long m_row_count; // of SET ROWCOUNT (0: all rows)
    // The statement being translated.
    size_t m_statement_begin = 0;
    size_t m_statement_end = 0;
};

} // namespace

Translation TranslateMSSqlStatement(std::string_view statement, const ColumnTypes* types,
                                    std::string_view marker_kinds, long long row_count) {
    const std::optional<std::string> balanced = WithBalancedOrChains(statement, kParenthesisErrors);
    return Translator(balanced ? std::string_view(*balanced) : statement, types, marker_kinds,
                      row_count)
        .Run();
}

} // namespace platform::dbserver
