#include "platform/dbserver/mssql_translator.h"

#include "platform/dbserver/mssql_set_options.h"
#include "platform/dbserver/mssql_translator_internal.h"

#include "platform/com/code_page.h"
#include "platform/dbserver/checked_math.h"
#include "platform/dbserver/column_fit.h"
#include "platform/dbserver/column_type_limits.h"
#include "platform/dbserver/comparison_types.h"
#include "platform/dbserver/condition_forms.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/key_columns.h"
#include "platform/dbserver/or_chains.h"
#include "platform/dbserver/served_forms.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/statement_items.h"
#include "platform/dbserver/statement_limits.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::dbserver {

// The translation works on tokens and balanced parenthesised groups, after a select list's
// name = value has been written value AS name (condition_forms.h) and a long chain of OR has been
// balanced for the engine's depth (or_chains.h):
// - names: [bracketed] names, the owner "dbo." dropped, master.dbo.sysprocesses;
// - literals and variables: N'..' texts, CHAR(n) of a number as the code page 1252 character,
//   @@SPID;
// - functions SQLite lacks or reads otherwise: ISNULL( as ifnull(, CHAR(x) as vtl_char(x),
//   NCHAR(x) as char(x), DATEDIFF(part, a, b) and DATEADD(part, n, d) with the datepart as a text,
//   CONVERT(type, x [, style]) as vtl_convert('type', x [, style]), CAST(x AS datetime) as
//   vtl_datetime(x), CAST(x AS a number or character type) as vtl_convert('type', x) (a datetime
//   x as its days, vtl_datetime_days(x, rounded)),
//   CURRENT_TIMESTAMP as getdate(); LEFT(s, n) and RIGHT(s, n) as substr, YEAR, MONTH and DAY of
//   a time as its part of vtl_datetime(x); ROUND(x, n [, cut]) as vtl_round, half away from zero
//   and to tens for a negative n as the server rounds; DATEPART and DATENAME of a time's parts
//   (the week's days and weeks from Sunday, ISO weeks from Monday); SPACE(n) and STUFF as
//   expressions; POWER of an integer cut to an integer; ISNULL's replacement converted to a sized
//   character type its first argument is cast to; a decimal literal cast to a character type as its
//   digits (1.50 as '1.50');
// - SET ROWCOUNT n as vtl_set_rowcount(n), and under the connection's row count a query without
//   TOP, an UPDATE and a DELETE with a LIMIT of it (or of TOP's count where that is fewer);
// - operators: + of two texts as ||, + and - on a datetime as vtl_date_add, + and - whose operand
//   types the statement does not show as vtl_add / vtl_subtract (decided at run time), the
//   divisor of / as vtl_divisor(x) unless it is a number literal whose value is not zero (the
//   server fails a division by zero), a % b as vtl_mod(a, b) unless a is an integer and b an
//   integer literal other than zero (SQLite's % cuts fractions off), a ^ b as vtl_bit_xor(a, b),
//   and the order of &, | and ^ among + and - as the server evaluates it; a quotient of a decimal, numeric or money column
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
//   ALTER TABLE of its own; ALTER TABLE ... ALTER COLUMN as a rebuild of the table with the
//   column's new type (values the type cannot hold fail as the server fails them); CREATE VIEW
//   and DROP VIEW noted with the view's creation text;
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
// other databases and named procedure arguments.
// Exact numbers: a product as vtl_multiply(a, b) unless a factor is an integer literal of up to
// 15 digits, a quotient as vtl_divide(a, b) unless an operand is such a literal and none a
// decimal literal, exact where an integer beyond a float's digits takes part; + and - of a decimal
// literal as vtl_add / vtl_subtract; a number literal without an exponent (an exact number) of more
// than 17 significant digits, other than an 8-byte integer, which a float would change, is refused.

namespace mssql_translation {

[[noreturn]] void Refuse(const std::string& construct) {
    throw ServerError(ErrorKind::NotSupported,
                      "The MS SQL statement translator cannot handle " + construct + ".");
}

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

std::string NameText(const Token& token) {
    return token.kind == TokenKind::BracketName ? QuotedName(NameOf(token))
                                                : std::string(token.text);
}

bool IsIntLiteral(std::string_view digits) {
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    digits.remove_prefix(first);
    return digits.size() < 10 || (digits.size() == 10 && digits <= "2147483647");
}

bool FitsInt(long long value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

std::optional<long long> IntLiteralValue(const Operand& operand) {
    if (!operand.int_typed || operand.composite)
        return std::nullopt;
    std::string_view text = operand.body;
    bool negative = false;
    while (!text.empty() && (text.front() == '-' || text.front() == '+' || text.front() == ' ')) {
        negative = negative != (text.front() == '-');
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 12 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const long long value = std::strtoll(std::string(text).c_str(), nullptr, 10);
    return negative ? -value : value;
}

std::string IntChecked(const std::string& body) {
    return "vtl_int(" + body + ")";
}

bool IsIntegerTypeName(std::string_view type) {
    return IsOneOf(type, {"int", "integer", "bigint", "smallint", "tinyint"});
}

bool IsIntTypeName(std::string_view type) {
    return IsOneOf(type, {"int", "integer", "smallint", "tinyint"});
}

std::string DecimalLiteralType(std::string_view literal) {
    const size_t point = literal.find('.');
    if (point == std::string_view::npos ||
        literal.find_first_not_of("0123456789.") != std::string_view::npos)
        return std::string();
    const std::string_view whole = literal.substr(0, point);
    const size_t scale = literal.size() - point - 1;
    const size_t whole_digits = whole.size() - std::min(whole.find_first_not_of('0'), whole.size());
    const size_t precision = std::max<size_t>(whole_digits + scale, 1);
    if (precision > 38)
        return std::string();
    return "numeric(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
}

std::string FloatChecked(const std::string& body) {
    return "vtl_float(" + body + ")";
}

std::string BigintChecked(const std::string& body) {
    return "vtl_bigint(" + body + ")";
}

bool Bigint(const Operand& a, const Operand& b) {
    return (a.int_typed || a.bigint_typed) && (b.int_typed || b.bigint_typed) &&
           (a.bigint_typed || b.bigint_typed);
}

std::string Parenthesized(const Operand& operand) {
    return operand.composite ? "(" + operand.body + ")" : operand.body;
}

std::string ExclusiveOr(const Operand& a, const Operand& b) {
    return "vtl_bit_xor(" + a.body + ", " + b.body + ")";
}

Collation CollationOf(const Operand& operand) {
    if (operand.column)
        return Collation::Column;
    return operand.type == Type::Text || operand.type == Type::Unknown ? Collation::Default
                                                                       : Collation::None;
}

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

Translator::Translator(std::string_view statement, const ColumnTypes* types,
                       std::string_view marker_kinds, long long row_count, int major_version)
    : StatementItems(statement, kParenthesisErrors), m_keyword(size()), m_typed_literals(size()),
      m_types(types), m_marker_kinds(marker_kinds), m_row_count(row_count),
      m_major_version(major_version) {
    for (size_t i = 0; i < size(); ++i)
        // LEFT( and RIGHT( are the functions, not joins.
        m_keyword[i] = IsKeyword(At(i)) &&
                       !((At(i).Is("LEFT") || At(i).Is("RIGHT")) && IsSymbol(i + 1, size(), "("));
    if (m_types) {
        m_typing.Resize(size());
        m_column_kinds.resize(size(), ColumnKind::None);
    }
}

Translation Translator::Run() {
    CheckLimits();
    RefuseEngineForms(*this, NumberDialect::MSSql);
    RefuseFormsOfOtherVersions(*this, NumberDialect::MSSql, m_major_version);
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
        if (std::string altered = AlterColumn(i, end); !altered.empty())
            return altered;
        if (std::string index = CreateUniqueIndex(i, end); !index.empty())
            return index;
        if (std::string index = DropIndex(i, end); !index.empty())
            return index;
        if (std::optional<std::string> option = MSSqlSetOption(*this, i, end))
            return *option;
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

TransactionStep Translator::TransactionStepOf(size_t i, size_t end) const {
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

void Translator::CheckLimits() const {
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

bool Translator::NextPart(size_t end, size_t& last, size_t& part) const {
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

size_t Translator::LastPart(size_t i, size_t end, size_t& last) const {
    size_t last_part = i;
    last = i;
    for (size_t part = i; NextPart(end, last, part);)
        last_part = part;
    return last_part;
}

std::vector<size_t> Translator::NameChain(size_t i, size_t end, size_t& last) const {
    std::vector<size_t> parts{i};
    last = i;
    for (size_t part = i; NextPart(end, last, part);)
        parts.push_back(part);
    return parts;
}

std::string Translator::ChainText(const std::vector<size_t>& parts) const {
    std::string text;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            text += '.';
        if (parts[k] != kNoItem)
            text += NameOf(At(parts[k]));
    }
    return text;
}

std::string Translator::ChainOutput(const std::vector<size_t>& parts) const {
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

bool Translator::StartsOperand(size_t i, size_t end) const {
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

std::string Translator::Range(size_t begin, size_t end) const {
    std::string out;
    AppendRange(begin, end, out);
    return out;
}

void Translator::AppendRange(size_t begin, size_t end, std::string& out) const {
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
             (token.Is("NOT") && (IsWord(i + 1, end, "IN") || IsWord(i + 1, end, "BETWEEN"))))) {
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
        if (token.kind == TokenKind::SystemVariable || token.kind == TokenKind::NationalString) {
            size_t next = i;
            const Operand operand = Primary(i, end, next);
            out += operand.lead;
            out += operand.body;
            i = next;
            continue;
        }
        if (token.Is("^")) // no operand behind it
            throw ServerError(ErrorKind::Syntax, "Incorrect syntax near '^'.", 102);
        if (after_operand && IsComparison(token))
            left = last;
        out += item.lead;
        out += token.text;
        after_operand = false;
        ++i;
    }
    AppendLimit(limit, out);
}

namespace {

// The operand made the text of its conversion: a text alone, of no column and no exact number.
void ConvertedToText(Operand& operand, std::string body) {
    operand.body = std::move(body);
    operand.type = Type::Text;
    operand.column = operand.composite = operand.concatenation = false;
    operand.exact = false;
    operand.converted = true;
}

} // namespace

void Translator::ConvertCompared(size_t begin, size_t end, Operand& operand) const {
    if (!m_types)
        return;
    const std::string& type = m_typing.ConversionOf(begin, end);
    if (type.empty() || operand.converted)
        return;
    if (type.starts_with(kScaledText)) {
        // "scaled text 2" or "scaled text 2 varchar(3)": the scale, the character type.
        const std::string scale = type.substr(kScaledText.size());
        const size_t blank = scale.find(' ');
        ConvertedToText(operand, "vtl_scaled_text(" + operand.body + ", " + scale.substr(0, blank) +
                                     (blank == std::string::npos
                                          ? std::string()
                                          : ", " + StringLiteral(scale.substr(blank + 1))) +
                                     ")");
        return;
    }
    if (type.starts_with(kFloatText)) {
        // "float text0" or "float text1 varchar(10)": the style, the character type.
        const std::string style = type.substr(kFloatText.size(), 1);
        const std::string target = type.substr(kFloatText.size() + 1);
        ConvertedToText(
            operand, "vtl_float_text(" + operand.body + ", " + style +
                         (target.empty() ? std::string() : ", " + StringLiteral(target.substr(1))) +
                         ")");
        return;
    }
    if (type.starts_with(kCharacterType)) {
        ConvertedToText(operand, "vtl_convert(" +
                                     StringLiteral(type.substr(kCharacterType.size())) + ", " +
                                     operand.body + ")");
        return;
    }
    if (type == kTimeText) {
        ConvertedToText(operand, "vtl_convert('varchar', " + operand.body + ", 0)");
        return;
    }
    const bool days = type == kTimeDays || type == kTimeDaysRounded;
    const bool time = type == kTimeConversion;
    if (days)
        operand.body = "vtl_datetime_days(" + operand.body +
                       (type == kTimeDaysRounded ? ", 1)" : ", 0)");
    else
        operand.body =
            (time ? "vtl_datetime(" : "vtl_convert('" + type + "', ") + operand.body + ")";
    operand.type = time ? Type::Datetime : Type::Number;
    operand.column = false;
    operand.composite = false;
    operand.concatenation = false;
    operand.integer = operand.int_typed = operand.bigint_typed = operand.float_typed = false;
    operand.decimal = operand.small = false;
    operand.converted = true;
}

} // namespace mssql_translation

Translation TranslateMSSqlStatement(std::string_view statement, const ColumnTypes* types,
                                    std::string_view marker_kinds, long long row_count,
                                    std::string_view server_version) {
    const std::optional<std::string> named =
        WithNamedColumnsAsAliases(statement, mssql_translation::kParenthesisErrors);
    const std::string_view text = named ? std::string_view(*named) : statement;
    const std::optional<std::string> balanced =
        WithBalancedOrChains(text, mssql_translation::kParenthesisErrors);
    return mssql_translation::Translator(balanced ? std::string_view(*balanced) : text, types,
                                         marker_kinds, row_count, MajorVersion(server_version))
        .Run();
}

} // namespace platform::dbserver
