#pragma once
// The MS SQL statement translator (mssql_translator.h) as one class whose members are defined by
// concern in mssql_translator*.cpp: the statement's items and what was noted of them, the
// operand types the statement shows, and the helpers the parts share. Only those files include it.

#include "platform/dbserver/column_type_limits.h"
#include "platform/dbserver/column_types.h"
#include "platform/dbserver/comparison_types.h"
#include "platform/dbserver/personality.h"
#include "platform/dbserver/sql_tokenizer.h"
#include "platform/dbserver/statement_items.h"
#include "platform/dbserver/statement_limits.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::dbserver::mssql_translation {

[[noreturn]] void Refuse(const std::string& construct);

// Reserved words of Transact-SQL that never begin an operand (NULL and CASE do; they are
// operands of their own).
bool IsKeyword(const Token& token);

// Words that begin a Transact-SQL statement although they are no keywords of the translation: a
// batch that begins with one is no procedure call.
bool IsStatementWord(const Token& token);

bool IsCharacterType(std::string_view name);

// A name as SQLite reads it: a bracketed name in double quotes.
std::string NameText(const Token& token);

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
    bool bigint_typed = false;  // of the server's bigint: a conversion to it, its sums with ints
    bool float_typed = false;   // of float or real: a literal with an exponent, a column, a sum
    bool decimal = false;       // a number literal with a point and no exponent, signed or not
    bool small = false;         // an integer literal of up to 15 digits, signed or not
    bool converted = false;     // converted to the type it is compared or reckoned with
    bool exact = false;         // of a decimal, numeric or money column, or their sum
};

// Whether a number literal's digits (and nothing else) are within the server's int.
bool IsIntLiteral(std::string_view digits);

// The expression of the server's int arithmetic: 8115 beyond the int range.
std::string IntChecked(const std::string& body);

// Whether a value is within the server's int.
bool FitsInt(long long value);

// The value of an int literal, signed or not ("-5", "- 5"); none for any other operand.
std::optional<long long> IntLiteralValue(const Operand& operand);

bool IsIntegerTypeName(std::string_view type);

// int, smallint or tinyint: the types whose arithmetic the server does as int.
bool IsIntTypeName(std::string_view type);

// The expression of the server's bigint arithmetic, which SQLite turns into a float beyond the
// range of 8 bytes: 8115 there.
std::string BigintChecked(const std::string& body);

// The server's type of a decimal literal ("999.995": "numeric(6,3)"); "" for another literal.
std::string DecimalLiteralType(std::string_view literal);

// The expression of float arithmetic, which SQLite answers with an infinity beyond the float
// range: 8115 there.
std::string FloatChecked(const std::string& body);

// Whether a + - * of the two is bigint arithmetic: a bigint beside an int or bigint.
bool Bigint(const Operand& a, const Operand& b);

std::string Parenthesized(const Operand& operand);

// a ^ b, the server's exclusive or of integers, which the engine lacks: vtl_bit_xor(a, b).
std::string ExclusiveOr(const Operand& a, const Operand& b);

// What an operand brings to a comparison: the collation of its column, a text (or what may be
// one) that compares under the database's default collation, or a number or time.
enum class Collation { Column, Default, None };

Collation CollationOf(const Operand& operand);

// The operand under the database's default collation (code page 1252 letters without case,
// trailing blanks ignored), appended to out.
void AppendCollated(const Operand& operand, std::string& out);

bool IsComparison(const Token& token);

Type TypeOfTypeName(std::string_view name);

// The server's longest name; it sets no limit of its own on lists and literals here.
inline constexpr StatementLimits kLimits{128, 0, 0, 0, false, true};

// The server's answers to unbalanced parentheses.
inline constexpr ParenthesisErrors kParenthesisErrors{"Incorrect syntax near ')'.", 102,
                                                      "Incorrect syntax near '('.", 102};

class Translator : StatementItems {
public:
    Translator(std::string_view statement, const ColumnTypes* types, std::string_view marker_kinds,
               long long row_count, int major_version);

    Translation Run();

private:
    // BEGIN TRAN[SACTION] [name], COMMIT [TRAN[SACTION] [name] | WORK], ROLLBACK likewise: the
    // step, which the connection runs alone (a text holding one beside other statements is
    // refused).
    TransactionStep TransactionStepOf(size_t i, size_t end) const;

    void CheckLimits() const;

    // Item i is a keyword (IsKeyword, asked once per item).
    bool Keyword(size_t i) const { return m_keyword[i]; }

    // The next part of a dotted name whose last item so far is last: false at the name's end;
    // else part is its item (kNoItem for the empty part of db..name) and last moves behind it.
    bool NextPart(size_t end, size_t& last, size_t& part) const;

    // The last part of the dotted name that begins at item i (kNoItem when it is the empty part
    // of db..); last is its last item.
    size_t LastPart(size_t i, size_t end, size_t& last) const;

    // The parts of the dotted name that begins at item i, as item indexes (kNoItem for the empty
    // part of db..name); last is its last item.
    std::vector<size_t> NameChain(size_t i, size_t end, size_t& last) const;

    std::string ChainText(const std::vector<size_t>& parts) const;

    // A dotted name as SQLite reads it: every object lives in the connected database and
    // belongs to dbo; the process list is the server's.
    std::string ChainOutput(const std::vector<size_t>& parts) const;

    bool StartsOperand(size_t i, size_t end) const;

    // The items of [begin, end) translated, each with the blanks before it. Two texts that
    // neither is a column compare under the default collation (a column brings its own): a
    // comparison, IN and BETWEEN of such operands get COLLATE NOCASE, as do such texts that
    // ORDER BY and GROUP BY sort and group.
    std::string Range(size_t begin, size_t end) const;

    // Range(begin, end) appended to out.
    void AppendRange(size_t begin, size_t end, std::string& out) const;

    // The text side of a comparison of a text with a number, the operand [begin, end):
    // converted to the number's type row by row, as the server converts it, failing at a value
    // that holds no number.
    void ConvertCompared(size_t begin, size_t end, Operand& operand) const;

    // The SELECT at item select of [begin, end) is one of UNION, INTERSECT or EXCEPT.
    bool InCompound(size_t begin, size_t select, size_t end) const;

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
    std::string TiesQuery(size_t list, size_t end, bool distinct) const;

    // The ORDER BY [order, end) of a query whose select list is [list, from) as a window's
    // ORDER BY, which sees no select list: a key that is a position in the list or an alias of
    // it is the expression of that item.
    std::string WindowOrder(size_t list, size_t from, size_t order, size_t end) const;

    // TOP n, TOP (n) (the only form behind UPDATE and DELETE, as the server takes them), either
    // with PERCENT, at item top: noted in limit; the item behind it.
    size_t Top(size_t top, size_t end, RowLimit& limit, bool select) const;

    // The number of rows of limit as SQL: TOP n, or a percentage of the rows of the query
    // rounded up, as the server counts them.
    static std::string RowCount(const RowLimit& limit, const std::string& query);

    // The LIMIT of a query whose text in out began at limit.select; with ties, the count of its
    // rows whose rank is within the rows TOP asks for.
    static void AppendLimit(const RowLimit& limit, std::string& out);

    // The rows of an UPDATE or DELETE under SET ROWCOUNT n: n, or fewer that TOP (n) asks for.
    void RowCountLimit(RowLimit& rows) const;

    // TOP (n) [PERCENT] of UPDATE or DELETE at item top, noted in rows; the item behind it.
    size_t WriteTop(size_t top, size_t end, RowLimit& rows) const;

    // The LIMIT of an UPDATE or DELETE whose rows are those of the query rows (one row each).
    static std::string WriteLimit(const RowLimit& rows, const std::string& query);

    // The table that the target of UPDATE or DELETE (the name at item target) stands for among
    // the tables of [from, end): the table of that alias or name, else the name itself.
    std::string TargetTable(size_t target, size_t from, size_t end) const;

    // DELETE [TOP (n)] [FROM] target FROM tables [WHERE ...]: the rows of the target (a table
    // of the tables or its alias) that the join finds, by their rowid; DELETE [TOP (n)] [FROM]
    // table [WHERE ...] with FROM and TOP as a LIMIT.
    std::string Delete(size_t i, size_t end) const;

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

    bool IsJoinWord(size_t i, size_t end) const;

    // The tables of a FROM clause [begin, end); empty when one is no table name.
    std::vector<FromTable> FromTables(size_t begin, size_t end) const;

    // UPDATE [TOP (n)] target SET ... FROM tables [WHERE ...] with the target among the tables
    // (by name or alias): the target updated under its alias with the other tables as SQLite's
    // FROM, the ON conditions that joined the target moved into the WHERE; a SET column's
    // qualifier dropped. UPDATE TOP (n) with a LIMIT. Any other UPDATE as it stands.
    std::string Update(size_t i, size_t end) const;

    // OPTION(FAST n) asks to return the first rows fast; SQLite needs no such hint.
    void QueryHint(size_t open) const;

    // An operand with its + - & | chain: term (op term)*. result is a new operand.
    size_t Chain(size_t i, size_t end, Operand& result) const;

    // Item i is an operator of a chain with an operand behind it.
    bool IsChainOperator(size_t i, size_t end) const;
    // Whether a chain of int literals joined by + and - stays within the int range at each step.
    bool IntLiteralSumFits(const std::vector<Operand>& terms,
                           const std::vector<size_t>& operators) const;

    // The terms joined by the operators between them (at least one).
    Operand Combine(std::vector<Operand> terms, const std::vector<size_t>& operators) const;

    // a op b of + or -; decimal: of exact number types, reckoned in decimal.
    static Operand Apply(const Operand& a, const Token& op, const Operand& b, bool decimal);

    // The operator at item op is reckoned in decimal (kDecimalArithmetic).
    bool Decimal(size_t op) const;

    // result as the first argument of a call of the function and right as the second, written as
    // second (with the blanks before it): a number where both are numbers, of the server's int
    // where both are, no literal, and no operator at its top level.
    static void WrapInCall(const char* function, const Operand& right, const std::string& second,
                           bool ints, Operand& result);

    // unary* primary (* / % unary* primary)*
    size_t Term(size_t i, size_t end, Operand& result) const;

    size_t Unary(size_t i, size_t end, Operand& result) const;

    Operand Primary(size_t i, size_t end, size_t& next) const;

    // The text of the type of CAST or CONVERT, without blanks: "varchar(20)".
    std::string TypeText(size_t begin, size_t end) const;

    Operand FunctionCall(size_t i, size_t& next) const;

    // DATEPART(part, x) of the time expression time (DATENAME's text when name): 155 for a part
    // the server does not know.
    static std::string DatePart(std::string_view part, const std::string& time, bool name);

    // The text of the decimal literal [begin, end) (a number with a point and no exponent, signed
    // or not) as the server writes its numeric value ("1.50", "0.5") when it fits the character
    // type (varchar(10), MAX); none for another operand or a longer text.
    std::optional<std::string> DecimalLiteralText(size_t begin, size_t end,
                                                  std::string_view type) const;

    // The sized character type ("varchar(3)") that the operand range converts to by CAST or
    // CONVERT; empty for another operand.
    std::string CharacterTypeOf(const std::pair<size_t, size_t>& range) const;

    // The items [begin, end) are a column of a decimal, numeric or money type alone.
    bool IsExactColumn(size_t begin, size_t end) const;

    // The query SELECT [begin, end) selects one value of a decimal column, or the SUM or AVG of
    // one, from its tables.
    bool SelectsExact(size_t begin, size_t end) const;

    // The type of a function's result as far as its entry shows it without its arguments (the
    // numbers of those typed by their first argument among them).
    static Type ResultTypeOf(std::string_view function_name);

    // Whether the operand [begin, end) is of a national character type, which the server holds
    // in two bytes a character: an N'' literal, a CAST or CONVERT to nchar, nvarchar or ntext, a
    // column declared with such a type (or sysname).
    bool IsNationalText(size_t begin, size_t end) const;
    // The declared type of the column that is all of [begin, end); none for another operand or
    // without the connected database's column types.
    std::optional<std::string> DeclaredTypeOf(size_t begin, size_t end) const;

    bool IsCreateTable(size_t i, size_t end) const;

    // CREATE TABLE name (columns ...): a character column without a collation of its own gets
    // COLLATE NOCASE, so that it compares as under the server's default collation. Column types
    // the server refuses are refused.
    std::string CreateTable(size_t i, size_t end) const;

    // Adds the type of the column defined by [begin, end), if it is a column, to types.
    void NoteType(size_t begin, size_t end, std::vector<ColumnType>& types) const;

    // The last item of the table's name of the ALTER TABLE statement at i; kNoItem for another
    // statement.
    size_t AlteredTable(size_t i, size_t end) const;

    bool IsAlterTableAdd(size_t i, size_t end) const;

    // For a UNIQUE column or table constraint UNIQUE (columns) in [begin, end) of the table
    // named at item table: the index that lets the columns hold NULL in one row only, as the
    // server compares NULL with NULL in a unique constraint; groups counts the indexes so far.
    std::string OneNullOf(size_t table, size_t begin, size_t end, int& groups) const;

    // The index named index on the columns of table that holds the rows with a NULL among the
    // columns (and that meet the filter, when there is one) unique with NULL as one value.
    static std::string OneNullIndex(const std::string& index, const std::string& table,
                                    const std::vector<std::string>& columns,
                                    const std::string& filter);

    // DROP INDEX table.index [, ...] and DROP INDEX index ON table [, ...]: each index and the
    // index beside it that a unique index holds NULL with; empty for another statement.
    std::string DropIndex(size_t i, size_t end) const;

    // CREATE UNIQUE [CLUSTERED | NONCLUSTERED] INDEX name ON table (columns) [WHERE filter]:
    // the index, and beside it the index that lets its columns hold NULL in one row only, as the
    // server compares NULL with NULL in a unique index; empty for another statement.
    std::string CreateUniqueIndex(size_t i, size_t end) const;

    // The item of IDENTITY in the column defined by [begin, end); kNoItem when it has none.
    size_t IdentityItem(size_t begin, size_t end) const;

    // The items [begin, end) of an identity column without IDENTITY[(seed, increment)] (at item
    // identity) and NOT NULL: the column takes no value of its own, its trigger gives it one.
    std::string IdentityFree(size_t begin, size_t end, size_t identity) const;

    // The identity of the column defined by [begin, end) of the table named at item table, as
    // the server serves it: its row in vtl_identity, a row inserted without a value gets the
    // next one, an explicit value is refused unless IDENTITY_INSERT is ON, the column is never
    // updated. Nothing for a column without IDENTITY.
    std::string IdentityOf(size_t table, size_t begin, size_t end) const;

    // SET IDENTITY_INSERT table ON | OFF as vtl_identity_insert('table', 1 | 0); empty for
    // another statement.
    std::string IdentityInsert(size_t i, size_t end) const;

    // ALTER TABLE name ADD column [, column ...]: each column as one ALTER TABLE of its own (all
    // run as one statement), defined as a column of CREATE TABLE is. A list that adds a table
    // constraint, which SQLite cannot add, or that lacks a column is left as it is.
    std::string AlterTableAdd(size_t i, size_t end) const;

    // The triggers that keep the values of the column defined by [begin, end) of the table
    // named at item table to its type: a numeric or decimal rounds to its scale, money to 4
    // decimals, an integer type cuts the fraction off, a bit is 1 for every number but 0, a
    // datetime or smalldatetime converts a number of days and rounds a time to its steps, a
    // char is padded with blanks, as the server converts a value to them.
    std::string DigitTriggersOf(size_t table, size_t begin, size_t end) const;
    // The same for the table of the SQL name.
    std::string DigitTriggersOf(const std::string& table, size_t begin, size_t end) const;

    // ALTER TABLE name ALTER COLUMN column type [NULL | NOT NULL]: the table rebuilt with the
    // column's new type (column_rebuild.h); the values convert as a write of them to the new
    // type converts them, and one that does not fails the statement with the server's error;
    // refused behind a statement of the same text that changes the schema. Empty for another
    // statement.
    std::string AlterColumn(size_t i, size_t end) const;

    // ALTER TABLE name DROP COLUMN column [, column ...]: the statements that drop the digit
    // triggers of those columns first, which SQLite requires; nothing for another statement.
    std::string DigitTriggersDropped(size_t i, size_t end) const;

    bool IsTableConstraint(size_t begin, size_t end) const;

    // The item of the type of the column defined by [begin, end); kNoItem for a constraint.
    size_t TypeItem(size_t begin, size_t end) const;

    // The item behind the type at item type and its sizes.
    size_t TypeEnd(size_t type, size_t end) const;

    // The sizes of the type from item type to after; false when one is no plain number (MAX).
    bool Sizes(size_t type, size_t after, std::vector<long long>& sizes) const;

    // A column definition as SQLite takes it; a column of the primary key (keyed) holds no NULL
    // and gets no key it was not given.
    std::string Column(size_t begin, size_t end, bool keyed = false, bool checked = true) const;

    // The check that refuses a value the column's type (from item type to after) cannot hold, as
    // the server refuses it: the length of a character type (1 when none is given), the
    // precision and scale of NUMERIC and DECIMAL (18 and 0 when none are given), the range of an
    // integer type, an infinity in float, real and double precision, a text in a number type.
    std::string FitCheck(const std::string& name, size_t type, size_t after) const;

    // A batch that begins with a name that no statement begins with, followed by nothing or by
    // arguments: the call of a procedure without EXEC.
    bool IsProcedureCall(size_t i, size_t end) const;

    std::string ProcedureCall(size_t i, size_t end) const;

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

    StatementTables TablesOf(size_t i, size_t end) const;

    // A column reference that begins at item k (not a function, not inside a dotted name): the
    // items of its column and of its qualifier (kNoItem when none), and its last item.
    bool ColumnAt(size_t k, size_t begin, size_t end, size_t& column, size_t& qualifier,
                  size_t& last) const;

    bool IsTextLiteral(size_t i, size_t end) const;

    // Notes the references to int columns (int, smallint, tinyint) that meet + - * or are all of
    // SUM's or AVG's argument: the server computes them as ints, which fail beyond the range.
    void NoteIntColumns(size_t i, size_t end);

    // The text literals of a statement that meet a column of its tables: an INSERT's VALUES of
    // the column, a comparison with the column (either side), the bounds of BETWEEN and the
    // items of IN behind it. Each is read at run time as the column's type reads it, so that a
    // datetime column compares and stores times, whatever spelling the literal has.
    void NoteTypedLiterals(size_t i, size_t end);

    // The literal at item literal is read as the column of the tables reads it: tables as a
    // text literal ('T1,T2', searched for the column in their order), column as SQL (its name as
    // a text, or its position from 0). A literal keeps the column it was noted with first.
    void NoteTyped(size_t literal, std::string_view tables, std::string_view column);

    // INSERT INTO table [(columns)] VALUES (values): each value that is a text literal alone,
    // for its column by name, or by position when the INSERT names none.
    void NoteInsertedLiterals(const std::string& table, size_t i, size_t end);

    // CREATE VIEW name ... keeps its creation text; DROP VIEW name [, name ...] forgets it.
    void NoteViewChange(size_t i, size_t end, std::vector<ViewTextChange>& changes) const;

    // Whether each item is a keyword.
    std::vector<bool> m_keyword;
    // For each item that is a literal meeting a column, the arguments of vtl_typed_literal behind
    // the literal, ", 'tables', column"; empty for the other items.
    std::vector<std::string> m_typed_literals;
    // Per item, with the database's column types: at the first item of a reference to a column
    // in arithmetic or in SUM or AVG, whether it is of an int, smallint or tinyint type (Int) or
    // of a decimal, numeric or money type (Exact).
    enum class ColumnKind : unsigned char { None, Int, Exact, Float };
    std::vector<ColumnKind> m_column_kinds;
    // The connected database's column types (none: comparisons stay as written) and the
    // comparisons typed by them.
    const ColumnTypes* m_types;
    std::string_view m_marker_kinds; // of the values bound to the ? markers (MarkerKinds)
    ComparisonTyping m_typing;
    long long m_row_count; // of SET ROWCOUNT (0: all rows)
    int m_major_version;   // of the server the connection reports
    // The statement being translated.
    size_t m_statement_begin = 0;
    size_t m_statement_end = 0;
};

} // namespace platform::dbserver::mssql_translation
