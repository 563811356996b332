#include "platform/dbserver/oracle_translator.h"

#include "platform/dbserver/checked_math.h"
#include "platform/dbserver/column_fit.h"
#include "platform/dbserver/column_rebuild.h"
#include "platform/dbserver/column_type_limits.h"
#include "platform/dbserver/comparison_types.h"
#include "platform/dbserver/exact_arithmetic.h"
#include "platform/dbserver/key_columns.h"
#include "platform/dbserver/or_chains.h"
#include "platform/dbserver/oracle_column_change.h"
#include "platform/dbserver/oracle_names.h"
#include "platform/dbserver/oracle_outer_joins.h"
#include "platform/dbserver/served_forms.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/single_row.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/statement_items.h"
#include "platform/dbserver/statement_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

namespace platform::dbserver {

// The translation works on tokens and balanced parenthesised groups, after a long chain of OR has
// been balanced for the engine's depth (or_chains.h):
// - names: the owner of a table (owner.table, owner.table.column) dropped when it is the
//   connected user, refused as an unknown object otherwise; names holding "$" (v$session) quoted;
//   a quoted name with small letters as oracle_names.h stores it, so that "mixed" and MIXED are
//   two names (refused: the empty name "", ORA-01741);
// - DELETE t ... as DELETE FROM t ...; the (+) joins of a query as LEFT JOINs
//   (oracle_outer_joins.h);
// - SYSDATE as vtl_sysdate(); NVL( as ifnull(; NVL2(x, a, b) as a CASE; CONCAT( as
//   vtl_ora_concat(; GREATEST and LEAST as the engine's scalar max and min; ROUND(x [, n]) as
//   vtl_round(x [, n]), to tens for a negative n, a date to its unit; EXTRACT(unit FROM x) as
//   vtl_ora_extract('unit', x); a key of ORDER BY with NULLS LAST (ascending) or
//   NULLS FIRST (descending) where it names neither; MINUS as EXCEPT; N'..' texts as plain texts;
//   the empty text '' as NULL, as Oracle holds no empty text, and so the empty answer of
//   SUBSTR, LTRIM, RTRIM and TRIM;
// - + and - whose operands the statement does not show as numbers as vtl_ora_add /
//   vtl_ora_subtract, which do Oracle's date arithmetic at run time (date - date in days,
//   date +- days); a || b as vtl_ora_concat(a, b), which takes NULL as an empty text;
// - ROWNUM < n, ROWNUM <= n and ROWNUM = 1 as conditions of a WHERE clause joined by AND: taken
//   out of the condition and made a LIMIT of that query (refused where Oracle would count the
//   rows before ordering, grouping or summing them);
// - / as an exact division, not SQLite's integer division (vtl_ora_divide(a, b) unless a is an
//   integer literal of up to 15 digits and b a number literal of 1e-110 or more in magnitude,
//   exact where an integer beyond a float's digits is divided, failing beyond NUMBER's range), its
//   divisor as vtl_divisor(x) unless it is a number literal other than zero (Oracle fails a
//   division by zero);
// - * as vtl_ora_multiply(a, b) unless both factors are integer literals of up to 15 digits, in
//   decimal as NUMBER reckons (0.1 * 3 is 0.3), exact where an integer beyond a float's digits
//   takes part; + and - of a literal with a point or an exponent, or of two numbers neither of
//   which is an integer literal of up to 15 digits, as vtl_ora_add / vtl_ora_subtract; each of
//   these calls, and SUM(x) as vtl_ora_checked(SUM(x)), fails beyond NUMBER's range (ORA-01426)
//   and gives 0 below 1e-130 in magnitude;
// - a comparison of two text literals with the collation vtl_blank_padded, as Oracle compares
//   them blank-padded; with the connected database's column types, the text side of a
//   comparison of a text with a number (a literal, a column, an expression, a bound value) as
//   vtl_ora_number(text), as Oracle converts it (comparison_types.h);
// - COMMIT and ROLLBACK alone in a text as steps of the connection's transaction levels, every
//   level committed or undone, nothing to do without a transaction;
// - CAST(x AS a sized number or character type, or DATE) as vtl_ora_cast('type', x), which
//   honours the type's precision, scale and length and reads a date as Oracle does;
// - CALL name(args) as SELECT vtl_call('name', args); ALTER USER u IDENTIFIED BY p as SELECT
//   vtl_alter_user('u', 'p');
// - CREATE [OR REPLACE] VIEW noted with the view's creation text (OR REPLACE drops the old view
//   first), DROP VIEW noted likewise;
// - in CREATE TABLE, a check of each sized character column's length, each sized NUMBER,
//   NUMERIC or DECIMAL column's precision, and of each FLOAT, REAL, DOUBLE PRECISION or unsized
//   NUMBER column that it holds no number of 1e126 or more; column types Oracle refuses refused;
//   each number column refuses a text that is no number, and each DATE and TIMESTAMP column
//   holds dates; a CHAR column pads its texts with blanks;
//   the columns of ALTER TABLE ... ADD alike, each added by an ALTER TABLE of its own, the list
//   ADD (a ..., b ...) too.
// Refused as Oracle 10.2 refuses them, before anything is translated: a number literal of 1e126
// or more (ORA-01426), a name of more than 30 characters (ORA-00972), an IN list of more than
// 1,000 values (ORA-01795), a text literal of more than 4,000 characters (ORA-01704), an INSERT
// naming a column twice (ORA-00957).
// - DATE '...' literals as vtl_ora_date_literal('...'); CREATE SEQUENCE and DROP SEQUENCE as
//   calls of vtl_create_sequence and vtl_drop_sequence, name.NEXTVAL as vtl_nextval('name'),
//   name.CURRVAL as vtl_currval('name');
// - ALTER TABLE a RENAME TO b and ALTER TABLE t RENAME COLUMN a TO b followed by
//   vtl_table_renamed('a', 'b') or vtl_column_renamed('t', 'a', 'b'), which give the column
//   triggers of the table or column names of its new name;
// - ALTER TABLE t MODIFY column [type] [NULL | NOT NULL] (or a list in parentheses) as a rebuild
//   of the table with the columns' new types, after Oracle's checks of the rows
//   (ORA-01439, ORA-01440, ORA-01441, ORA-02296; ORA-01442 and ORA-01451 at once).
// Refused as Oracle refuses them: a text of more than one statement (ORA-00911).
// Refused: ROWNUM elsewhere, names of other owners or of database links.
// Refused: a number literal of more than 17 significant digits, other than an 8-byte integer,
// which a float would change.

namespace {

[[noreturn]] void Refuse(const std::string& construct) {
    throw ServerError(ErrorKind::NotSupported,
                      "The Oracle statement translator cannot handle " + construct + ".");
}

[[noreturn]] void UnknownObject() {
    throw ServerError(ErrorKind::NoObject, "ORA-00942: table or view does not exist", 942);
}

// Reserved words that never begin an operand (NULL, CASE, SYSDATE and ROWNUM do).
bool IsKeyword(const Token& token) {
    return token.kind == TokenKind::Word &&
           IsOneOf(token.text,
                   {"ALL",    "ALTER",   "AND",    "AS",        "ASC",        "BETWEEN",
                    "BY",     "CALL",    "CHECK",  "COLLATE",   "CONSTRAINT", "CREATE",
                    "CROSS",  "DEFAULT", "DELETE", "DESC",      "DISTINCT",   "DROP",
                    "ELSE",   "END",     "ESCAPE", "EXCEPT",    "EXISTS",     "FOREIGN",
                    "FROM",   "FULL",    "GROUP",  "HAVING",    "IDENTIFIED", "IN",
                    "INDEX",  "INNER",   "INSERT", "INTERSECT", "INTO",       "IS",
                    "JOIN",   "KEY",     "LEFT",   "LIKE",      "MINUS",      "NOT",
                    "ON",     "OR",      "ORDER",  "OUTER",     "PRIMARY",    "REFERENCES",
                    "RIGHT",  "SELECT",  "SET",    "TABLE",     "THEN",       "UNION",
                    "UNIQUE", "UPDATE",  "USER",   "VALUES",    "VIEW",       "WHEN",
                    "WHERE",  "WITH"});
}

// The keywords after which a name is a table (or view) name.
bool IntroducesTable(const Token& token) {
    return token.kind == TokenKind::Word &&
           IsOneOf(token.text, {"FROM", "JOIN", "INTO", "UPDATE", "TABLE", "VIEW"});
}

// The keywords that end the table list of a FROM clause.
bool EndsTableList(const Token& token) {
    return token.kind == TokenKind::Word &&
           IsOneOf(token.text, {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT",
                                "EXCEPT", "ON", "SET", "VALUES", "SELECT", "CONNECT", "START"});
}

// A name as SQLite stores it: a quoted name as oracle_names.h keeps it apart from the names it
// differs from in case only; throws ORA-01741 for "".
std::string StoredName(const Token& token) {
    return token.kind == TokenKind::QuotedName ? OracleStoredName(NameOf(token)) : NameOf(token);
}

// A name as SQLite reads it: a quoted name as stored, a word with "$" quoted.
std::string NameText(const Token& token) {
    if (token.kind == TokenKind::QuotedName)
        return QuotedName(StoredName(token));
    if (token.kind == TokenKind::Word && token.text.find('$') != std::string_view::npos)
        return QuotedName(std::string(token.text));
    return std::string(token.text);
}

enum class Type { Unknown, Number, Text, Date, Null };

struct Operand {
    std::string lead;
    std::string body;
    Type type = Type::Unknown;
    bool composite = false; // operators at its top level
    bool literal = false;   // a text literal alone
    bool fraction = false;  // a number literal with a point or an exponent, signed or not
    bool small = false;     // an integer literal of up to 15 digits, signed or not
    bool converted = false; // converted to the type it is compared or reckoned with
};

// A text literal as SQLite reads it: N'..' as '..', and '' as NULL, which Oracle takes the empty
// text for.
std::string TextLiteral(const Token& token) {
    const std::string_view text =
        token.kind == TokenKind::NationalString ? token.text.substr(1) : token.text;
    return text == "''" ? std::string("NULL") : std::string(text);
}

std::string Parenthesized(const Operand& operand) {
    return operand.composite ? "(" + operand.body + ")" : operand.body;
}

// Oracle 10.2's longest name, longest IN list and longest text literal; its numbers stay below
// 1e126; a quoted name keeps its case.
constexpr StatementLimits kLimits{30, 1000, 4000, 126, true, false};

// Oracle's answers to unbalanced parentheses.
constexpr ParenthesisErrors kParenthesisErrors{"ORA-00933: SQL command not properly ended", 933,
                                               "ORA-00907: missing right parenthesis", 907};

class Translator : StatementItems {
public:
    Translator(std::string_view statement, const std::string& owner, const ColumnTypes* types,
               std::string_view marker_kinds)
        : StatementItems(statement, kParenthesisErrors), m_owner(owner), m_types(types),
          m_marker_kinds(marker_kinds) {
        if (m_types)
            m_typing.Resize(size());
    }

    Translation Run() {
        CheckLimits();
        RefuseEngineForms(*this, NumberDialect::Oracle);
        // No row of Oracle's names a version.
        RefuseFormsOfOtherVersions(*this, NumberDialect::Oracle, 0);
        CheckOneStatement();
        Translation result;
        result.sql = JoinStatements([&](size_t i, size_t end) {
            result.transaction = TransactionStepOf(i, end);
            if (result.transaction != TransactionStep::None)
                return std::string();
            if (m_types)
                NoteNumberComparisons(
                    *this, i, end, NumberDialect::Oracle,
                    [this](size_t k) { return IsKeyword(At(k)); },
                    [this](size_t k) { return StoredName(At(k)); }, *m_types, m_marker_kinds,
                    m_typing);
            return Statement(i, end, result.view_texts);
        });
        if (result.transaction != TransactionStep::None)
            result.sql.clear();
        return result;
    }

private:
    // COMMIT [WORK] and ROLLBACK [WORK]: the step, which the connection runs alone (a text
    // holding one beside other statements is refused); Oracle takes either without a
    // transaction.
    TransactionStep TransactionStepOf(size_t i, size_t end) const {
        const bool commit = IsWord(i, end, "COMMIT");
        if (!commit && !IsWord(i, end, "ROLLBACK"))
            return TransactionStep::None;
        const size_t k = IsWord(i + 1, end, "WORK") ? i + 2 : i + 1;
        if (k != end)
            return TransactionStep::None;
        if (i != 0 || end + 1 < size())
            Refuse("COMMIT or ROLLBACK beside other statements in one text");
        return commit ? TransactionStep::CommitAll : TransactionStep::RollbackAll;
    }

    // Oracle runs one statement per call: a ";" behind a statement is an invalid character.
    void CheckOneStatement() const {
        for (size_t i = 0; i < size(); i = Skip(i)) {
            if (IsSymbol(i, size(), ";") && i + 1 < size())
                throw ServerError(ErrorKind::Syntax, "ORA-00911: invalid character", 911);
        }
    }

    void CheckLimits() const {
        const StatementBreach breach = FirstBreach(*this, kLimits);
        switch (breach.what) {
        case LimitBreach::None:
            return;
        case LimitBreach::FloatOverflow:
            throw OracleNumericOverflow();
        case LimitBreach::InexactNumber:
            Refuse("the number " + std::string(At(breach.item).text) +
                   ": no float holds it (a float keeps 15 significant digits exactly and is named "
                   "by at most 17) (a whole number "
                   "of up to 18 digits excepted)");
        case LimitBreach::LongName:
            throw ServerError(ErrorKind::Syntax, "ORA-00972: identifier is too long", 972);
        case LimitBreach::LongList:
            throw ServerError(ErrorKind::Syntax,
                              "ORA-01795: maximum number of expressions in a list is 1000", 1795);
        case LimitBreach::LongText:
            throw ServerError(ErrorKind::Overflow, "ORA-01704: string literal too long", 1704);
        case LimitBreach::TwiceNamed:
            throw ServerError(ErrorKind::Syntax, "ORA-00957: duplicate column name", 957);
        }
    }

    std::string Statement(size_t i, size_t end, std::vector<ViewTextChange>& views) const {
        if (i >= end)
            return std::string();
        if (IsWord(i, end, "CALL"))
            return Call(i, end);
        if ((IsWord(i, end, "CREATE") || IsWord(i, end, "DROP")) && IsWord(i + 1, end, "SEQUENCE"))
            return Sequence(i, end);
        if (IsWord(i, end, "ALTER") && IsWord(i + 1, end, "USER"))
            return AlterUser(i, end);
        const bool create = IsWord(i, end, "CREATE");
        const bool replace = create && IsWord(i + 1, end, "OR") && IsWord(i + 2, end, "REPLACE");
        const size_t view = replace ? i + 3 : i + 1;
        if ((create || IsWord(i, end, "DROP")) && IsWord(view, end, "VIEW"))
            return View(i, view, end, create, replace, views);
        if (create && IsWord(i + 1, end, "TABLE") && i + 2 < end && At(i + 2).IsName())
            return CreateTable(i, end);
        if (IsWord(i, end, "ALTER") && IsWord(i + 1, end, "TABLE") && i + 2 < end &&
            At(i + 2).IsName())
            return AlterTable(i, end);
        return Query(i, end);
    }

    // CREATE TABLE name (columns ...): each column whose type has a size gets the check that
    // refuses a value it cannot hold.
    std::string CreateTable(size_t i, size_t end) const {
        size_t last = i + 2;
        TableName(i + 2, end, last);
        const size_t open = last + 1;
        if (!IsSymbol(open, end, "("))
            return Query(i, end);
        const size_t close = Match(open);
        std::string out = Range(i, open) + Lead(open) + "(";
        std::string triggers;
        bool first = true;
        const auto definitions = Split(open + 1, close);
        const std::vector<std::string> keys = KeyColumns(*this, definitions);
        for (const auto& [begin, stop] : definitions) {
            if (!first)
                out += Lead(begin - 1) + ",";
            first = false;
            out += Column(begin, stop, IsKeyColumn(*this, begin, stop, keys));
            triggers += TriggersOf(last, begin, stop);
        }
        return out + Lead(close) + ")" + Range(close + 1, end) + triggers;
    }

    // ALTER TABLE name ADD column and ALTER TABLE name ADD (column [, column ...]): each column
    // as one ALTER TABLE of its own (all run as one statement), defined as a column of
    // CREATE TABLE is. A list that adds a table constraint, which SQLite cannot add, or that
    // lacks a column is left as it is, as is any other ALTER TABLE.
    std::string AlterTable(size_t i, size_t end) const {
        size_t last = i + 2;
        TableName(i + 2, end, last);
        const size_t add = last + 1;
        if (IsWord(add, end, "DROP") && IsWord(add + 1, end, "COLUMN") && add + 3 == end &&
            At(add + 2).IsName())
            return DropDigitTriggers(NameText(At(last)), NameText(At(add + 2))) + Query(i, end);
        if (IsWord(add, end, "RENAME") && IsWord(add + 1, end, "TO") && add + 3 == end &&
            At(add + 2).IsName())
            return Query(i, end) + "; SELECT vtl_table_renamed(" +
                   StringLiteral(StoredName(At(last))) + ", " +
                   StringLiteral(StoredName(At(add + 2))) + ")";
        if (IsWord(add, end, "RENAME") && IsWord(add + 1, end, "COLUMN") && add + 5 == end &&
            At(add + 2).IsName() && IsWord(add + 3, end, "TO") && At(add + 4).IsName())
            return Query(i, end) + "; SELECT vtl_column_renamed(" +
                   StringLiteral(StoredName(At(last))) + ", " +
                   StringLiteral(StoredName(At(add + 2))) + ", " +
                   StringLiteral(StoredName(At(add + 4))) + ")";
        if (IsWord(add, end, "MODIFY"))
            return Modify(i, last, add, end);
        if (!IsWord(add, end, "ADD"))
            return Query(i, end);
        size_t head_end = add + 1; // behind ADD, or behind SQLite's spelling ADD COLUMN
        size_t first = head_end;   // the first column's first item
        size_t stop = end;         // behind the last column
        if (IsSymbol(first, end, "(")) {
            stop = Match(first);
            if (stop + 1 != end)
                return Query(i, end);
            ++first;
        } else if (IsWord(first, end, "COLUMN")) {
            head_end = ++first;
        }
        const auto columns = Split(first, stop);
        if (columns.empty() || (stop == end && columns.size() > 1))
            return Query(i, end);
        for (const auto& [begin, column_end] : columns) {
            if (begin == column_end || IsTableConstraint(begin))
                return Query(i, end);
        }
        const std::string head = Range(i, head_end);
        std::string out;
        for (const auto& [begin, column_end] : columns) {
            out += (out.empty() ? "" : ";") + head + (Lead(begin).empty() ? " " : "");
            out += Column(begin, column_end) + TriggersOf(last, begin, column_end) +
                   PaddedDefault(last, begin, column_end);
        }
        return out;
    }

    // ALTER TABLE name MODIFY column [type] [NULL | NOT NULL] and MODIFY (column ..., ...): the
    // table rebuilt with the columns' new types and NULL-ness (column_rebuild.h), after the
    // checks by which Oracle refuses a change that the rows forbid (oracle_column_change.h). A
    // type given without NULL or NOT NULL keeps the column's NULL-ness.
    std::string Modify(size_t i, size_t last, size_t modify, size_t end) const {
        constexpr const char* kForm = "MODIFY other than MODIFY column [type] [NULL | NOT NULL]";
        size_t first = modify + 1;
        size_t stop = end;
        if (IsSymbol(first, end, "(")) {
            stop = Match(first);
            if (stop + 1 != end)
                Refuse(kForm);
            ++first;
        }
        const auto definitions = Split(first, stop);
        if (definitions.empty())
            Refuse(kForm);
        if (!m_types)
            Refuse("MODIFY without the database's schema");
        const std::optional<TableSchema> schema = m_types->SchemaOf(StoredName(At(last)));
        if (!schema)
            UnknownObject();
        std::vector<ColumnChange> changes;
        std::string checks;
        for (const auto& [begin, column_end] : definitions) {
            if (begin >= column_end || !At(begin).IsName())
                Refuse(kForm);
            size_t k = begin + 1;
            const bool typed = k < column_end && At(k).kind == TokenKind::Word &&
                               !IsWord(k, column_end, "NOT") && !IsWord(k, column_end, "NULL");
            if (typed)
                k = IsSymbol(k + 1, column_end, "(") ? Match(k + 1) + 1 : k + 1;
            const bool not_null = IsWord(k, column_end, "NOT") && IsWord(k + 1, column_end, "NULL");
            const bool null = !not_null && IsWord(k, column_end, "NULL");
            k += not_null ? 2 : null ? 1 : 0;
            if (k != column_end || (!typed && !not_null && !null))
                Refuse(kForm);
            ColumnChange change;
            change.column = StoredName(At(begin));
            const OldColumn old = OldColumnOf(*schema, change.column);
            if (!old.found)
                throw ServerError(ErrorKind::Syntax,
                                  "ORA-00904: \"" + OracleNameOfStored(change.column) +
                                      "\": invalid identifier",
                                  904);
            if (not_null && old.not_null)
                throw ServerError(
                    ErrorKind::Other,
                    "ORA-01442: column to be modified to NOT NULL is already NOT NULL", 1442);
            if (null && !old.not_null)
                throw ServerError(ErrorKind::Other,
                                  "ORA-01451: column to be modified to NULL cannot be modified "
                                  "to NULL",
                                  1451);
            OracleColumnType type;
            if (typed) {
                bool plain = true;
                TypeOf(begin, column_end, type.sizes, plain);
                type.name = std::string(At(begin + 1).text);
                change.definition = Column(begin, column_end) +
                                    (old.not_null && !null && !not_null ? " NOT NULL" : "");
                change.triggers = [this, first_item = begin,
                                   stop_item = column_end](const std::string& table) {
                    return TriggersOf(table, first_item, stop_item);
                };
            } else {
                change.keep_definition = true;
                change.not_null = not_null;
            }
            checks += OracleModifyChecks(NameText(At(last)), NameText(At(begin)),
                                         OracleTypeOf(old.definition), type, not_null, m_owner);
            changes.push_back(std::move(change));
        }
        std::string refusal;
        const std::string rebuilt = RebuiltTable(*schema, changes, checks, refusal);
        if (!refusal.empty())
            Refuse("MODIFY of " + refusal);
        return Lead(i) + rebuilt;
    }

    // The statement, led by ";", that pads the default that a CHAR or NCHAR column defined by
    // [begin, end) and added to the table named at item table gave its rows (its padding
    // triggers do on an update); nothing for another column.
    std::string PaddedDefault(size_t table, size_t begin, size_t end) const {
        std::vector<long long> sizes;
        bool plain = true;
        if (!TypeOf(begin, end, sizes, plain) || !plain || sizes.size() > 1 ||
            !IsOneOf(At(begin + 1).text, {"CHAR", "NCHAR"}))
            return std::string();
        const std::string column = NameText(At(begin));
        return ";UPDATE " + NameText(At(table)) + " SET " + column + " = " + column +
               " WHERE length(" + column + ") < " + std::to_string(sizes.empty() ? 1 : sizes[0]);
    }

    // The triggers that keep the values of the column defined by [begin, end) of the table
    // named at item table as Oracle stores them in its type: NUMBER, NUMERIC and DECIMAL with a
    // precision round to their scale (a negative one to tens, hundreds, ...), without one to 15
    // significant digits, INTEGER, INT and SMALLINT to whole numbers; CHAR and NCHAR pad a
    // shorter text with blanks to their size.
    std::string TriggersOf(size_t table, size_t begin, size_t end) const {
        return TriggersOf(NameText(At(table)), begin, end);
    }
    // The same for the table of the SQL name.
    std::string TriggersOf(const std::string& table, size_t begin, size_t end) const {
        std::vector<long long> sizes;
        bool plain = true;
        if (!TypeOf(begin, end, sizes, plain) || !plain)
            return std::string();
        const std::string_view name = At(begin + 1).text;
        if (IsOneOf(name, {"CHAR", "NCHAR"}) && sizes.size() <= 1)
            return PaddingTriggers(table, NameText(At(begin)), sizes.empty() ? 1 : sizes[0]);
        long long scale = -1000;
        if (IsOneOf(name, {"INTEGER", "INT", "SMALLINT"}))
            scale = 0;
        else if (IsOneOf(name, {"NUMBER", "NUMERIC", "DECIMAL"}) && !sizes.empty() &&
                 sizes.size() <= 2)
            scale = sizes.size() < 2 ? 0 : sizes[1];
        if (IsOneOf(name, {"NUMBER", "NUMERIC", "DECIMAL"}) && sizes.empty())
            // Reckoned in floats, kept to the digits a float holds exactly.
            return DigitTriggers(table, NameText(At(begin)), DigitRule::Significant, 15);
        if (scale < -84 || scale > 38)
            return std::string();
        return DigitTriggers(table, NameText(At(begin)), DigitRule::Round, static_cast<int>(scale));
    }

    bool IsTableConstraint(size_t begin) const {
        return IsOneOf(At(begin).text, {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"});
    }

    // A column definition with the check of its type; a type Oracle refuses is refused. A column
    // of the primary key (keyed) holds no NULL and gets no key it was not given. The unit of a
    // length (CHAR, BYTE) goes: a character is a byte in the code page texts are held in. A CHAR
    // or NCHAR column compares blank-padded, as Oracle compares its padded values.
    std::string Column(size_t begin, size_t end, bool keyed = false) const {
        CheckType(begin, end);
        const size_t unit = LengthUnit(begin, end);
        std::string out;
        if ((!keyed && unit == kNoItem) || begin + 1 >= end ||
            At(begin + 1).kind != TokenKind::Word) {
            out = Range(begin, end);
        } else {
            out = Range(begin, begin + 1) + TypeName(*this, begin + 1, keyed);
            size_t rest = begin + 2;
            if (unit != kNoItem) { // "(" size unit ")"
                out += Lead(unit - 2) + "(" + Lead(unit - 1) + std::string(At(unit - 1).text) +
                       Lead(unit + 1) + ")";
                rest = unit + 2;
            }
            out += Range(rest, end) + (keyed ? KeyColumnRule(*this, begin, end) : std::string());
        }
        if (IsWord(begin + 1, end, "CHAR") || IsWord(begin + 1, end, "NCHAR"))
            out += " COLLATE vtl_blank_padded";
        return out + FitCheck(begin, end);
    }

    // The item of the unit of a CHAR, VARCHAR2 or VARCHAR column's length ("CHAR(2 CHAR)",
    // "VARCHAR2(3 BYTE)"), or kNoItem.
    size_t LengthUnit(size_t begin, size_t end) const {
        const size_t type = begin + 1;
        const bool shape = type < end && At(type).kind == TokenKind::Word &&
                           IsOneOf(At(type).text, {"CHAR", "VARCHAR2", "VARCHAR"}) &&
                           IsSymbol(type + 1, end, "(") && type + 2 < end &&
                           At(type + 2).kind == TokenKind::Number &&
                           (IsWord(type + 3, end, "CHAR") || IsWord(type + 3, end, "BYTE")) &&
                           IsSymbol(type + 4, end, ")");
        return shape && !IsTableConstraint(begin) ? type + 3 : kNoItem;
    }

    // True when the item at type is a type name of the column defined by [begin, end) (none
    // for a table constraint); sizes are its sizes, plain its sizes being plain numbers.
    bool TypeOf(size_t begin, size_t end, std::vector<long long>& sizes, bool& plain) const {
        const size_t type = begin + 1;
        if (type >= end || At(type).kind != TokenKind::Word || IsTableConstraint(begin))
            return false;
        plain = true;
        if (IsSymbol(type + 1, end, "(")) {
            const size_t unit = LengthUnit(begin, end);
            for (const auto& [first, stop] : Split(type + 2, Match(type + 1))) {
                // a size, a negative scale, or a length with its unit
                const bool negative = IsSymbol(first, stop, "-");
                const size_t digits = negative ? first + 1 : first;
                if (digits >= stop || stop != (digits == unit - 1 ? unit + 1 : digits + 1) ||
                    At(digits).kind != TokenKind::Number ||
                    At(digits).text.find_first_not_of("0123456789") != std::string_view::npos ||
                    At(digits).text.size() > 9) {
                    plain = false;
                    break;
                }
                const long long size = std::stoll(std::string(At(digits).text));
                sizes.push_back(negative ? -size : size);
            }
        }
        return true;
    }

    // Refuses a column type that Oracle refuses in a table's definition.
    void CheckType(size_t begin, size_t end) const {
        ColumnType column;
        if (TypeOf(begin, end, column.sizes, column.plain)) {
            column.type = At(begin + 1).text;
            CheckOracleColumnType(column);
        }
    }

    // The check of the column defined by [begin, end), as Oracle refuses a value that does not
    // fit: a text longer than the size of VARCHAR2, VARCHAR, CHAR, NVARCHAR2 or NCHAR (1 for
    // CHAR without a size), a number beyond the precision and scale of NUMBER, NUMERIC or
    // DECIMAL, an infinity in FLOAT, REAL, DOUBLE PRECISION or NUMBER without a size (Oracle's
    // numbers hold none; BINARY_FLOAT and BINARY_DOUBLE do), a text that is no number in any of
    // these or in INTEGER, INT and SMALLINT. None for a table constraint or another type.
    std::string FitCheck(size_t begin, size_t end) const {
        std::vector<long long> sizes;
        bool plain = true;
        if (!TypeOf(begin, end, sizes, plain) || !plain)
            return std::string();
        const size_t type = begin + 1;
        const std::string column = NameText(At(begin));
        const std::string_view name = At(type).text;
        // A text that is no date or time fails the check with Oracle's error.
        const size_t after = IsSymbol(type + 1, end, "(") ? Match(type + 1) + 1 : type + 1;
        if (SameName(name, "DATE") || (SameName(name, "TIMESTAMP") && !IsWord(after, end, "WITH")))
            return " CONSTRAINT vtl_date_fits CHECK (vtl_ora_date_fits(" + column + "))";
        if (IsOneOf(name, {"CHAR", "NCHAR"}) && sizes.size() <= 1)
            return TextFitCheck(column, sizes.empty() ? 1 : sizes[0]);
        if (IsOneOf(name, {"VARCHAR2", "VARCHAR", "NVARCHAR2"}) && sizes.size() == 1)
            return TextFitCheck(column, sizes[0]);
        if (IsOneOf(name, {"FLOAT", "REAL", "DOUBLE"}) ||
            (SameName(name, "NUMBER") && sizes.empty()))
            return OracleNumberFitCheck(column) + NumberTextCheck(column, "numeric");
        if (IsOneOf(name, {"NUMBER", "NUMERIC", "DECIMAL"}) && !sizes.empty() &&
            sizes.size() <= 2 && sizes[0] >= 1 && sizes[0] <= 38) {
            const long long scale = sizes.size() < 2 ? 0 : sizes[1];
            if (scale <= sizes[0])
                return NumberFitCheck(column, static_cast<int>(sizes[0]), static_cast<int>(scale)) +
                       NumberTextCheck(column, "numeric");
        }
        if (IsOneOf(name, {"INTEGER", "INT", "SMALLINT"})) // NUMBER(38)
            return NumberFitCheck(column, 38, 0) + NumberTextCheck(column, "numeric");
        return std::string();
    }

    // CALL name(args): the procedure runs through vtl_call with the arguments' values.
    std::string Call(size_t i, size_t end) const {
        size_t last = i + 1;
        if (last >= end || !At(last).IsName())
            throw ServerError(ErrorKind::Syntax,
                              "ORA-06576: not a valid function or procedure name", 6576);
        std::string name = NameOf(At(last));
        while (IsSymbol(last + 1, end, ".") && last + 2 < end && At(last + 2).IsName()) {
            name += "." + NameOf(At(last + 2));
            last += 2;
        }
        std::string out = Lead(i) + "SELECT vtl_call(" + StringLiteral(name);
        const size_t open = last + 1;
        if (IsSymbol(open, end, "(")) {
            const size_t close = Match(open);
            if (close + 1 != end)
                throw ServerError(ErrorKind::Syntax, "ORA-00933: SQL command not properly ended",
                                  933);
            if (close > open + 1)
                out += ", " + Range(open + 1, close);
        } else if (open != end) {
            throw ServerError(ErrorKind::Syntax,
                              "ORA-06576: not a valid function or procedure name", 6576);
        }
        return out + ")";
    }

    // CREATE SEQUENCE name [START WITH n] [INCREMENT BY n] [NOCACHE | CACHE n] [NOCYCLE]
    // [NOORDER | ORDER] [MINVALUE n | NOMINVALUE] [MAXVALUE n | NOMAXVALUE] and DROP SEQUENCE
    // name: the sequence as a row of vtl_sequences, through vtl_create_sequence and
    // vtl_drop_sequence, which answer as Oracle does for a name in use or unknown.
    std::string Sequence(size_t i, size_t end) const {
        size_t last = i + 2;
        if (last >= end || !At(last).IsName())
            throw ServerError(ErrorKind::Syntax, "ORA-02277: invalid sequence name", 2277);
        const std::string name = StringLiteral(StoredName(At(last)));
        TableName(i + 2, end, last);
        if (IsWord(i, end, "DROP")) {
            if (last + 1 != end)
                throw ServerError(ErrorKind::Syntax, "ORA-00933: SQL command not properly ended",
                                  933);
            return Lead(i) + "SELECT vtl_drop_sequence(" + name + ")";
        }
        std::string start = "1";
        std::string increment = "1";
        const auto number = [&](size_t k) {
            const bool negative = IsSymbol(k, end, "-");
            const size_t digits = negative ? k + 1 : k;
            if (digits >= end || At(digits).kind != TokenKind::Number ||
                At(digits).text.find_first_not_of("0123456789") != std::string_view::npos)
                throw ServerError(ErrorKind::Syntax, "ORA-01722: invalid number", 1722);
            return std::make_pair((negative ? "-" : "") + std::string(At(digits).text), digits + 1);
        };
        for (size_t k = last + 1; k < end;) {
            if (IsWord(k, end, "START") && IsWord(k + 1, end, "WITH")) {
                std::tie(start, k) = number(k + 2);
            } else if (IsWord(k, end, "INCREMENT") && IsWord(k + 1, end, "BY")) {
                std::tie(increment, k) = number(k + 2);
                if (increment == "0" || increment == "-0")
                    throw ServerError(ErrorKind::Syntax,
                                      "ORA-04002: INCREMENT must be a non-zero integer", 4002);
            } else if (IsWord(k, end, "CACHE") || IsWord(k, end, "MINVALUE") ||
                       IsWord(k, end, "MAXVALUE")) {
                k = number(k + 1).second; // the order of numbers is all a client sees
            } else if (IsOneOf(At(k).text, {"NOCACHE", "NOCYCLE", "NOORDER", "ORDER", "NOMINVALUE",
                                            "NOMAXVALUE"})) {
                ++k;
            } else {
                Refuse("CREATE SEQUENCE with " + std::string(At(k).text));
            }
        }
        return Lead(i) +
               "CREATE TABLE IF NOT EXISTS vtl_sequences (name TEXT PRIMARY KEY COLLATE NOCASE, "
               "next_value INTEGER NOT NULL, increment INTEGER NOT NULL); SELECT "
               "vtl_create_sequence(" +
               name + ", " + start + ", " + increment + ")";
    }

    // ALTER USER name IDENTIFIED BY password.
    std::string AlterUser(size_t i, size_t end) const {
        const bool shape =
            i + 6 == end && At(i + 2).IsName() && IsWord(i + 3, end, "IDENTIFIED") &&
            IsWord(i + 4, end, "BY") &&
            (At(i + 5).kind == TokenKind::Word || At(i + 5).kind == TokenKind::QuotedName);
        if (!shape)
            Refuse("ALTER USER other than ALTER USER name IDENTIFIED BY password");
        return Lead(i) + "SELECT vtl_alter_user(" + StringLiteral(NameOf(At(i + 2))) + ", " +
               StringLiteral(NameOf(At(i + 5))) + ")";
    }

    // CREATE [OR REPLACE] VIEW name ... and DROP VIEW name.
    std::string View(size_t i, size_t view, size_t end, bool create, bool replace,
                     std::vector<ViewTextChange>& views) const {
        size_t last = view + 1;
        if (last >= end || !At(last).IsName())
            return Query(i, end);
        const std::string name = TableName(view + 1, end, last);
        views.push_back(
            ViewTextChange{StoredName(At(last)), create ? Original(i, end) : std::string()});
        if (!replace)
            return Query(i, end);
        return Lead(i) + "DROP VIEW IF EXISTS " + name + "; CREATE VIEW " + name +
               Query(last + 1, end);
    }

    // A table name [owner.]name starting at item i, as SQLite reads it; last is its last item.
    std::string TableName(size_t i, size_t end, size_t& last) const {
        last = i;
        if (IsSymbol(i + 1, end, ".") && i + 2 < end && At(i + 2).IsName()) {
            CheckOwner(i);
            last = i + 2;
        }
        if (IsSymbol(last + 1, end, "@"))
            Refuse("a database link");
        return NameText(At(last));
    }

    void CheckOwner(size_t i) const {
        if (!SameName(NameOf(At(i)), m_owner))
            UnknownObject();
    }

    // A query or any other statement, with the ROWNUM conditions of its WHERE as a LIMIT.
    std::string Query(size_t begin, size_t end) const {
        size_t limit = kNoItem;
        std::vector<std::pair<size_t, size_t>> removed;
        FindRowLimit(begin, end, limit, removed);
        std::string out;
        size_t i = begin;
        for (const auto& [from, to] : removed) {
            out += Range(i, from) + Lead(from) + "1";
            i = to;
        }
        out += Range(i, end);
        if (limit != kNoItem)
            out += " LIMIT " + std::to_string(limit);
        return out;
    }

    // The conditions "ROWNUM < n", "ROWNUM <= n", "ROWNUM = 1" joined by AND at the top of the
    // WHERE clause of [begin, end).
    void FindRowLimit(size_t begin, size_t end, size_t& limit,
                      std::vector<std::pair<size_t, size_t>>& removed) const {
        size_t where = kNoItem;
        for (size_t i = begin; i < end; i = Skip(i)) {
            if (IsWord(i, end, "WHERE"))
                where = i;
        }
        if (where == kNoItem)
            return;
        size_t start = where + 1;
        for (size_t i = start;; i = Skip(i)) {
            const bool boundary = i >= end || IsWord(i, end, "AND") || EndsCondition(i, end);
            if (!boundary)
                continue;
            if (IsWord(start, i, "ROWNUM")) {
                const std::string op = start + 1 < i ? std::string(At(start + 1).text) : "";
                const bool number =
                    start + 3 == i && At(start + 2).kind == TokenKind::Number &&
                    At(start + 2).text.find_first_not_of("0123456789") == std::string_view::npos &&
                    At(start + 2).text.size() < 10;
                if (!number || (op != "<" && op != "<=" && op != "="))
                    Refuse("ROWNUM other than ROWNUM < n, ROWNUM <= n or ROWNUM = 1");
                const size_t n = std::stoul(std::string(At(start + 2).text));
                if (op == "=" && n != 1)
                    Refuse("ROWNUM = n for n other than 1");
                const size_t rows = op == "<" ? (n == 0 ? 0 : n - 1) : n;
                limit = std::min(limit, rows);
                removed.emplace_back(start, i);
            }
            if (i >= end || !IsWord(i, end, "AND"))
                break;
            start = i + 1;
        }
        if (limit == kNoItem)
            return;
        // Oracle counts the rows before it groups, sums or removes duplicates.
        for (size_t i = begin; i < where; i = Skip(i)) {
            if (IsWord(i, where, "DISTINCT") ||
                (At(i).kind == TokenKind::Word && IsSymbol(i + 1, where, "(") &&
                 IsOneOf(At(i).text, {"COUNT", "MAX", "MIN", "SUM", "AVG"})))
                Refuse("ROWNUM in a query with DISTINCT or an aggregate");
        }
        for (size_t i = where; i < end; i = Skip(i)) {
            if (IsWord(i, end, "ORDER") || IsWord(i, end, "GROUP") || IsWord(i, end, "UNION") ||
                IsWord(i, end, "OR"))
                Refuse("ROWNUM in a query with ORDER BY, GROUP BY, UNION or OR");
        }
    }

    bool EndsCondition(size_t i, size_t end) const {
        return i < end && At(i).kind == TokenKind::Word &&
               IsOneOf(At(i).text,
                       {"GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT", "OR"});
    }

    bool IsComparison(size_t i, size_t end) const {
        return i < end && At(i).kind == TokenKind::Symbol &&
               IsOneOf(At(i).text, {"=", "<>", "!=", "<", ">", "<=", ">="});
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
        case TokenKind::QuotedName:
            return true;
        case TokenKind::Word:
            return !IsKeyword(token);
        case TokenKind::Symbol:
            return token.Is("(") || ((token.Is("-") || token.Is("+")) && StartsOperand(i + 1, end));
        default:
            return false;
        }
    }

    // The items [begin, end) translated. A key of ORDER BY without NULLS FIRST or NULLS LAST
    // gets the one Oracle sorts by: NULLs last in ascending order, first in descending order.
    std::string Range(size_t begin, size_t end) const {
        std::string out;
        bool after_operand = false;
        bool table_next = false;
        bool in_table_list = false;
        bool sort_list = false;                        // in the keys of ORDER BY
        bool descending = false, nulls_placed = false; // of the key so far
        const auto end_key = [&] {
            if (!nulls_placed)
                out += descending ? " NULLS FIRST" : " NULLS LAST";
            descending = nulls_placed = false;
        };
        size_t i = begin;
        while (i < end) {
            const Item& item = ItemAt(i);
            const Token& token = item.token;
            if (sort_list) {
                if (token.Is(",")) {
                    end_key();
                } else if (IsKeyword(token) && !token.Is("ASC") && !token.Is("COLLATE")) {
                    if (token.Is("DESC")) {
                        descending = true;
                    } else {
                        end_key();
                        sort_list = false;
                    }
                } else if (token.kind == TokenKind::Word && token.Is("NULLS")) {
                    nulls_placed = true;
                }
            }
            if (token.Is("BY") && i > begin && IsWord(i - 1, end, "ORDER")) {
                sort_list = true;
                descending = nulls_placed = false;
            }
            if (table_next && token.IsName()) {
                size_t last = i;
                out += item.lead + TableName(i, end, last);
                i = last + 1;
                table_next = false;
                after_operand = true;
                continue;
            }
            if (IsKeyword(token)) {
                if (EndsTableList(token))
                    in_table_list = false;
                if (token.Is("FROM"))
                    in_table_list = true;
                table_next = IntroducesTable(token);
                out += item.lead +
                       (token.Is("MINUS") ? std::string("EXCEPT") : std::string(token.text));
                after_operand = false;
                ++i;
                if (token.Is("DEFAULT") && StartsOperand(i, end) && !IsSymbol(i, end, "(")) {
                    // DEFAULT SYSDATE: SQLite takes an expression only in parentheses.
                    Operand value;
                    i = Chain(i, end, value);
                    out += value.lead + "(" + value.body + ")";
                    after_operand = true;
                }
                continue;
            }
            if (token.Is(",") && in_table_list)
                table_next = true;
            if (token.Is("ROWNUM"))
                Refuse("ROWNUM other than as a condition of a WHERE clause");
            if (!after_operand && StartsOperand(i, end)) {
                Operand operand;
                const size_t start = i;
                i = Chain(i, end, operand);
                ConvertCompared(start, i, operand);
                out += operand.lead + operand.body;
                after_operand = true;
                if (operand.literal && IsComparison(i, end) && StartsOperand(i + 1, end)) {
                    // Oracle compares two text literals blank-padded: 'a' = 'a ' holds.
                    const size_t op = i;
                    Operand right;
                    i = Chain(i + 1, end, right);
                    ConvertCompared(op + 1, i, right);
                    out += Lead(op) + std::string(At(op).text) + right.lead + right.body;
                    if (right.literal)
                        out += " COLLATE vtl_blank_padded";
                }
                continue;
            }
            if (token.Is("(")) { // a group behind an operand or a name: a column list
                out += item.lead + "(" + Query(i + 1, item.match) + Lead(item.match) + ")";
                i = item.match + 1;
                after_operand = true;
                continue;
            }
            if (token.IsName()) { // an alias or a type behind an operand
                out += item.lead + NameText(token);
                ++i;
                continue;
            }
            if (token.kind == TokenKind::NationalString) {
                out += item.lead + TextLiteral(token);
                after_operand = true;
                ++i;
                continue;
            }
            out += item.lead + std::string(token.text);
            after_operand = false;
            ++i;
        }
        if (sort_list)
            end_key();
        return out;
    }

    // The text side of a comparison of a text with a number, the operand [begin, end): read as
    // a number row by row, as Oracle converts it, failing at a value that holds no number.
    void ConvertCompared(size_t begin, size_t end, Operand& operand) const {
        if (!m_types || operand.converted)
            return;
        const std::string& type = m_typing.ConversionOf(begin, end);
        if (type.empty())
            return;
        if (type == kUnpadded) {
            operand.body = "(" + operand.body + ") COLLATE BINARY";
            operand.converted = true;
            return;
        }
        if (type == kNumberText || type == kDateText) {
            operand.body = "to_char(" + operand.body + ")";
            operand.type = Type::Text;
            operand.literal = operand.composite = operand.fraction = operand.small = false;
            operand.converted = true;
            return;
        }
        const bool time = type == kTimeConversion;
        operand.body = (time ? "to_date(" : "vtl_ora_number(") + operand.body + ")";
        operand.type = time ? Type::Date : Type::Number;
        operand.literal = false;
        operand.composite = false;
        operand.fraction = operand.small = false;
        operand.converted = true;
    }

    // term ((+ | - | ||) term)*, left to right as Oracle ranks them alike: + and - on anything
    // but two numbers decided at run time, || as Oracle joins (NULL as an empty text).
    size_t Chain(size_t i, size_t end, Operand& result) const {
        i = Term(i, end, result);
        while (i < end && At(i).kind == TokenKind::Symbol &&
               (At(i).Is("+") || At(i).Is("-") || At(i).Is("||")) && StartsOperand(i + 1, end)) {
            const bool plus = At(i).Is("+");
            const bool concatenation = At(i).Is("||");
            const std::string op_lead = Lead(i);
            Operand right;
            i = Term(i + 1, end, right);
            Operand combined;
            combined.lead = result.lead;
            if (concatenation) {
                combined.body = "vtl_ora_concat(" + result.body + ", " + right.body + ")";
                combined.type = Type::Text;
            } else if (result.type == Type::Number && right.type == Type::Number &&
                       !result.fraction && !right.fraction && (result.small || right.small)) {
                // A literal with a fraction goes to vtl_ora_add, exact beside an integer beyond a
                // float's digits, and so do two values that may have fractions, which Oracle adds
                // in decimal; a small integer literal keeps SQLite's sum the decimal one.
                combined.body =
                    result.body + op_lead + (plus ? "+" : "-") + right.lead + right.body;
                combined.type = Type::Number;
                combined.composite = true;
            } else {
                combined.body = std::string(plus ? "vtl_ora_add(" : "vtl_ora_subtract(") +
                                result.body + ", " + right.body + ")";
                // date + days and date - days are dates; date - date is a number of days
                const bool date_plus =
                    plus && (result.type == Type::Date || right.type == Type::Date);
                const bool date_minus =
                    !plus && result.type == Type::Date && right.type == Type::Number;
                combined.type = date_plus || date_minus ? Type::Date : Type::Unknown;
            }
            result = std::move(combined);
        }
        return i;
    }

    // result as the first argument of a call of the function and right as the second, written as
    // second (with the blanks before it): a number where both are numbers, and no operator at its
    // top level.
    static void WrapInCall(const char* function, const Operand& right, const std::string& second,
                           Operand& result) {
        result.body = std::string(function) + "(" + result.body + "," + second + ")";
        result.type = result.type == Type::Number && right.type == Type::Number ? Type::Number
                                                                                : Type::Unknown;
        result.composite = false;
        result.literal = false;
        result.fraction = result.small = false;
    }

    size_t Term(size_t i, size_t end, Operand& result) const {
        i = Unary(i, end, result);
        while (i < end && At(i).kind == TokenKind::Symbol && (At(i).Is("*") || At(i).Is("/")) &&
               StartsOperand(i + 1, end)) {
            Operand right;
            // Oracle divides exactly: 31/1440 is no integer division.
            const bool divide = At(i).Is("/");
            const std::string op = Lead(i) + (divide ? std::string("*1.0/") : std::string("*"));
            const size_t first = i + 1;
            const size_t left_end = i;
            i = Unary(first, end, right);
            if (!divide && !(result.small && right.small)) {
                // A product is decimal in Oracle (0.1 * 3 is 0.3), exact where an integer beyond
                // a float's digits meets a fraction; two small integer literals keep SQLite's.
                WrapInCall("vtl_ora_multiply", right, Lead(left_end) + right.lead + right.body,
                           result);
                continue;
            }
            // SQLite divides by zero to NULL; Oracle fails the statement.
            const bool checked =
                divide && !(i == first + 1 && At(first).kind == TokenKind::Number &&
                            IsNonZeroNumberLiteral(At(first).text));
            const std::string divisor =
                checked ? "vtl_divisor(" + right.body + ")" : Parenthesized(right);
            // A small integer literal divided by a number literal of 1e-110 or more in
            // magnitude stays within NUMBER's range; another quotient is checked.
            const bool bounded =
                divide && result.small && i == first + 1 && At(first).kind == TokenKind::Number &&
                std::fabs(std::strtod(std::string(At(first).text).c_str(), nullptr)) >= 1e-110;
            if (divide && !bounded) {
                // Exact where an integer beyond a float's digits is divided.
                WrapInCall("vtl_ora_divide", right, Lead(left_end) + right.lead + divisor, result);
                continue;
            }
            result.body = Parenthesized(result) + op + right.lead + divisor;
            result.type = result.type == Type::Number && right.type == Type::Number ? Type::Number
                                                                                    : Type::Unknown;
            result.composite = true;
            result.literal = false;
            result.fraction = result.small = false;
        }
        return i;
    }

    size_t Unary(size_t i, size_t end, Operand& result) const {
        const Token& token = At(i);
        if (token.kind == TokenKind::Symbol && !token.Is("(")) {
            Operand inner;
            const size_t next = Unary(i + 1, end, inner);
            result.lead = Lead(i);
            result.body = std::string(token.text) + inner.lead + Parenthesized(inner);
            result.type = inner.type == Type::Number ? Type::Number : Type::Unknown;
            result.fraction = inner.fraction;
            result.small = inner.small;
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
            result.fraction = token.text.find_first_of(".eE") != std::string_view::npos;
            result.small = !result.fraction && token.text.size() <= 15;
            return result;
        case TokenKind::String:
        case TokenKind::NationalString:
            result.body = TextLiteral(token);
            result.type = result.body == "NULL" ? Type::Null : Type::Text;
            result.literal = result.type == Type::Text;
            return result;
        case TokenKind::Marker:
            result.body = token.text;
            return result;
        default:
            break;
        }
        if (token.Is("(")) {
            next = item.match + 1;
            const std::string close = Lead(item.match) + ")";
            Operand inner;
            if (!IsWord(i + 1, item.match, "SELECT") && StartsOperand(i + 1, item.match) &&
                Chain(i + 1, item.match, inner) == item.match) {
                ConvertCompared(i + 1, item.match, inner); // the one value of an IN list
                result.body = "(" + inner.lead + inner.body + close;
                result.type = inner.type;
            } else if (IsWord(i + 1, item.match, "SELECT") &&
                       StandsForOneValue(*this, i, [this](size_t k) { return IsKeyword(At(k)); })) {
                result.body = "(" + SingleRowQuery(Query(i + 1, item.match)) + close;
            } else {
                result.body = "(" + Query(i + 1, item.match) + close;
            }
            return result;
        }
        if (token.Is("NULL")) {
            result.body = token.text;
            result.type = Type::Null;
            return result;
        }
        if (token.Is("SYSDATE") && !IsSymbol(i + 1, end, "(")) {
            result.body = "vtl_sysdate()";
            result.type = Type::Date;
            return result;
        }
        if (token.Is("DATE") && i + 1 < end && At(i + 1).kind == TokenKind::String) {
            // DATE 'YYYY-MM-DD', a date at midnight
            result.body = "vtl_ora_date_literal(" + std::string(At(i + 1).text) + ")";
            result.type = Type::Date;
            next = i + 2;
            return result;
        }
        if (token.Is("CASE")) {
            const size_t k = CaseEnd(i, end);
            if (k >= end)
                throw ServerError(ErrorKind::Syntax, "ORA-00905: missing keyword", 905);
            result.body =
                std::string(token.text) + Range(i + 1, k) + Lead(k) + std::string(At(k).text);
            next = k + 1;
            return result;
        }
        if (token.kind == TokenKind::Word && IsSymbol(i + 1, end, "("))
            return FunctionCall(i, next);
        // name, table.column, owner.table.column, alias.*
        std::vector<size_t> parts{i};
        size_t last = i;
        while (IsSymbol(last + 1, end, ".") && last + 2 < end && At(last + 2).IsName()) {
            last += 2;
            parts.push_back(last);
        }
        if (parts.size() == 2 && IsWord(last, end, "NEXTVAL")) {
            result.body = "vtl_nextval(" + StringLiteral(StoredName(At(i))) + ")";
            result.type = Type::Number;
            next = last + 1;
            return result;
        }
        if (parts.size() == 2 && IsWord(last, end, "CURRVAL")) {
            result.body = "vtl_currval(" + StringLiteral(StoredName(At(i))) + ")";
            result.type = Type::Number;
            next = last + 1;
            return result;
        }
        if (parts.size() > 3)
            Refuse("a name of more than three parts");
        const size_t first = parts.size() == 3 ? 1 : 0;
        if (first)
            CheckOwner(parts[0]);
        for (size_t k = first; k < parts.size(); ++k)
            result.body += (k > first ? "." : "") + NameText(At(parts[k]));
        next = last + 1;
        if (IsSymbol(next, end, ".") && IsSymbol(next + 1, end, "*")) {
            result.body += ".*";
            next += 2;
        }
        if (IsSymbol(next, end, "@"))
            Refuse("a database link");
        return result;
    }

    Operand FunctionCall(size_t i, size_t& next) const {
        const Token& name = At(i);
        const size_t open = i + 1;
        const size_t close = Match(open);
        next = close + 1;
        Operand result;
        result.lead = Lead(i);
        std::string function(name.text);
        if (name.Is("NVL"))
            function = "ifnull";
        else if (name.Is("CONCAT"))
            function = "vtl_ora_concat"; // NULL as an empty text, as || joins
        else if ((name.Is("GREATEST") || name.Is("LEAST")) && Split(open + 1, close).size() >= 2)
            function = name.Is("GREATEST") ? "max" : "min"; // the engine's scalar max and min
        else if (name.Is("ROUND") && Split(open + 1, close).size() <= 2)
            function = "vtl_round"; // half away from zero, to tens for a negative place; a date
        if (const FunctionResult* entry = FunctionResultOf(NumberDialect::Oracle, name.text)) {
            if (entry->rule == ResultRule::Datetime)
                result.type = Type::Date;
            else if (entry->rule == ResultRule::Number ||
                     IsOneOf(name.text, {"ABS", "FLOOR", "CEIL"}))
                result.type = Type::Number;
            else if (entry->rule == ResultRule::Text)
                result.type = Type::Text;
        }
        if (name.Is("CAST")) {
            // A sized target (and NUMBER) is converted as Oracle converts it: to its scale and
            // precision, or its length; a DATE reads a text in the session's date format; another
            // is SQLite's own CAST.
            size_t as = open + 1;
            while (as < close && !IsWord(as, close, "AS"))
                as = Skip(as);
            const bool sized =
                as + 1 < close && At(as + 1).kind == TokenKind::Word &&
                IsOneOf(At(as + 1).text,
                        {"NUMBER", "NUMERIC", "DECIMAL", "INTEGER", "INT", "SMALLINT", "VARCHAR2",
                         "VARCHAR", "NVARCHAR2", "CHAR", "NCHAR"}) &&
                (IsSymbol(as + 2, close, "(") || !IsOneOf(At(as + 1).text, {"NUMERIC", "DECIMAL"}));
            const bool date = as + 2 == close && IsWord(as + 1, close, "DATE");
            if (sized || date) {
                result.body = "vtl_ora_cast(" + StringLiteral(Original(as + 1, close)) + "," +
                              Range(open + 1, as) + Lead(close) + ")";
                result.type = date ? Type::Date
                              : IsOneOf(At(as + 1).text,
                                        {"VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR", "NCHAR"})
                                  ? Type::Text
                                  : Type::Number;
                return result;
            }
        }
        if (name.Is("NVL2")) { // NVL2(x, a, b): a where x is not NULL, else b
            const auto args = Split(open + 1, close);
            if (args.size() != 3)
                throw ServerError(ErrorKind::Syntax, "ORA-00909: invalid number of arguments", 909);
            result.body = "(CASE WHEN (" + Range(args[0].first, args[0].second) +
                          ") IS NOT NULL THEN " + Range(args[1].first, args[1].second) + " ELSE " +
                          Range(args[2].first, args[2].second) + " END)";
            return result;
        }
        if (name.Is("SUBSTR")) {
            // SUBSTR(text, position [, length]) as Oracle answers it (the engine would count back
            // from the position for a negative length, and give the whole text for a position
            // before the first character).
            const auto args = Split(open + 1, close);
            if (args.size() < 2 || args.size() > 3)
                throw ServerError(ErrorKind::Syntax, "ORA-00909: invalid number of arguments", 909);
            result.body = "vtl_ora_substr(" + Range(open + 1, close) + Lead(close) + ")";
            return result;
        }
        if (name.Is("EXTRACT")) { // EXTRACT(unit FROM date)
            if (!IsWord(open + 2, close, "FROM") || At(open + 1).kind != TokenKind::Word)
                throw ServerError(ErrorKind::Syntax, "ORA-00907: missing right parenthesis", 907);
            result.body = "vtl_ora_extract(" + StringLiteral(std::string(At(open + 1).text)) + "," +
                          Range(open + 3, close) + Lead(close) + ")";
            result.type = Type::Number;
            return result;
        }
        std::string arguments = Range(open + 1, close);
        if (name.Is("TRUNC") || name.Is("ROUND")) { // the type of what it cuts or rounds
            const auto args = Split(open + 1, close);
            Operand first;
            if (!args.empty() && StartsOperand(args[0].first, args[0].second) &&
                Chain(args[0].first, args[0].second, first) == args[0].second)
                result.type = first.type;
            if (name.Is("ROUND") && result.type != Type::Date)
                result.type = Type::Number;
        }
        result.body = function + Lead(open) + "(" + arguments + Lead(close) + ")";
        // A sum of NUMBER values beyond NUMBER's range overflows (the engine's integer sum
        // fails by itself beyond 8-byte integers, far below that range).
        if (name.Is("SUM"))
            result.body = "vtl_ora_checked(" + result.body + ")";
        if (IsOneOf(name.text, {"LTRIM", "RTRIM", "TRIM"}))
            result.body = "nullif(" + result.body + ", '')";
        return result;
    }

    std::string m_owner;
    // The connected database's column types (none: comparisons stay as written) and the
    // comparisons typed by them.
    const ColumnTypes* m_types;
    std::string_view m_marker_kinds; // of the values bound to the ? markers (MarkerKinds)
    ComparisonTyping m_typing;
};

} // namespace

namespace {

// Oracle takes DELETE t WHERE ... without FROM: the statement with FROM put in, so that every
// pass reads the table where a DELETE names it; none for another statement.
std::optional<std::string> WithDeleteFrom(std::string_view statement) {
    Tokenizer tokens(statement);
    // The next token that is neither white space nor a comment.
    const auto next = [&](Token& token) {
        while (tokens.Next(token)) {
            if (token.kind != TokenKind::Space && token.kind != TokenKind::Comment)
                return true;
        }
        return false;
    };
    Token first, second;
    if (!next(first) || !first.Is("DELETE") || !next(second) || !second.IsName() ||
        second.Is("FROM"))
        return std::nullopt;
    const size_t at = static_cast<size_t>(second.text.data() - statement.data());
    return std::string(statement.substr(0, at)) + "FROM " + std::string(statement.substr(at));
}

} // namespace

Translation TranslateOracleStatement(std::string_view whole, const std::string& owner,
                                     const ColumnTypes* types, std::string_view marker_kinds) {
    const std::optional<std::string> with_from = WithDeleteFrom(whole);
    const std::string_view from_read = with_from ? std::string_view(*with_from) : whole;
    const std::optional<std::string> joined = WithAnsiOuterJoins(from_read);
    const std::string_view statement = joined ? std::string_view(*joined) : from_read;
    const std::optional<std::string> balanced = WithBalancedOrChains(statement, kParenthesisErrors);
    return Translator(balanced ? std::string_view(*balanced) : statement, owner, types,
                      marker_kinds)
        .Run();
}

} // namespace platform::dbserver
